#include "emulator/terminal.h"

#include <chrono>
#include <thread>

#include "emulator/console_keys.h"
#include "emulator/terminal_input.h"

namespace zoreva {

namespace {

Terminal *OpenTerminal;  // the one the control handler tells

// How long the rest of an escape sequence may take before its Esc counts as a key alone.
constexpr auto kSequenceWait = std::chrono::milliseconds(50);
// How long a console close waits for the host to stop the plug-in and save.
constexpr DWORD kCloseWaitMs = 4500;

}  // namespace

bool Terminal::Open() {
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!input_ || input_ == INVALID_HANDLE_VALUE) return false;
  inputIsConsole_ = GetConsoleMode(input_, &inputMode_);
  outputIsConsole_ = GetConsoleMode(output_, &outputMode_);
  if (outputIsConsole_) {
    outputCodePage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleMode(output_,
                   outputMode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  closed_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  OpenTerminal = this;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  if (inputIsConsole_) {
    // Raw keys (Ctrl-C too), and the window's size changes as events.
    SetConsoleMode(input_, ENABLE_WINDOW_INPUT);
    screenBuffer_ =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (const std::optional<TerminalSize> size = ConsoleWindowSize()) size_ = size;
    std::thread(&Terminal::ReadConsoleEvents, this).detach();
  } else {
    std::thread(&Terminal::ReadBytes, this).detach();
  }
  open_ = true;
  Write("\x1b[?1049h\x1b[?25l\x1b[2J");
  return true;
}

void Terminal::Close() {
  if (!open_) return;
  Write("\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l");
  if (inputIsConsole_) SetConsoleMode(input_, inputMode_);
  if (outputIsConsole_) {
    SetConsoleMode(output_, outputMode_);
    SetConsoleOutputCP(outputCodePage_);
  }
  open_ = false;
  SetEvent(closed_);
}

BOOL WINAPI Terminal::OnControlEvent(DWORD event) {
  Terminal *terminal = OpenTerminal;
  if (!terminal) return FALSE;
  {
    std::lock_guard lock(terminal->mutex_);
    terminal->quit_ = true;
  }
  terminal->arrived_.notify_all();
  // Ctrl-C and Ctrl-Break leave the process running; a close, log-off or shut-down ends it
  // as soon as this answers, so it answers once the host has stopped the plug-in.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
    WaitForSingleObject(terminal->closed_, kCloseWaitMs);
  return TRUE;
}

void Terminal::Write(const std::string &utf8) {
  const char *at = utf8.data();
  std::size_t left = utf8.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 16384));
    if (!WriteFile(output_, at, chunk, &written, nullptr) || written == 0) return;
    at += written;
    left -= written;
  }
}

void Terminal::Push(const TerminalEvent &event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  arrived_.notify_all();
}

void Terminal::SetSize(TerminalSize size) {
  {
    std::lock_guard lock(mutex_);
    size_ = size;
    events_.push_back({TerminalEvent::Kind::kResize});
  }
  arrived_.notify_all();
}

std::optional<TerminalSize> Terminal::Size() {
  std::lock_guard lock(mutex_);
  return size_;
}

std::optional<TerminalSize> Terminal::ConsoleWindowSize() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!screenBuffer_ || !GetConsoleScreenBufferInfo(screenBuffer_, &info)) return std::nullopt;
  return TerminalSize{info.srWindow.Right - info.srWindow.Left + 1,
                      info.srWindow.Bottom - info.srWindow.Top + 1};
}

void Terminal::ReadConsoleEvents() {
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputA(input_, &record, 1, &read)) break;
    if (read == 0) continue;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      if (const std::optional<TerminalSize> size = ConsoleWindowSize()) SetSize(*size);
      continue;
    }
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD &key = record.Event.KeyEvent;
    if (key.uChar.AsciiChar == 0x03) {  // Ctrl-C, as the raw input mode hands it over
      Push({TerminalEvent::Kind::kQuit});
      continue;
    }
    if (const std::optional<KeyCode> code = KeyFromConsoleEvent(
            key.wVirtualKeyCode, key.wVirtualScanCode, key.uChar.AsciiChar, key.dwControlKeyState))
      Push({TerminalEvent::Kind::kKey, *code});
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  arrived_.notify_all();
}

void Terminal::ReadBytes() {
  for (;;) {
    char chunk[256];
    DWORD read = 0;
    if (!ReadFile(input_, chunk, sizeof chunk, &read, nullptr) || read == 0) break;
    std::lock_guard lock(mutex_);
    bytes_.append(chunk, read);
    arrived_.notify_all();
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  arrived_.notify_all();
}

TerminalEvent Terminal::Read() {
  std::unique_lock lock(mutex_);
  bool waitedForSequence = false;
  for (;;) {
    if (quit_) return {TerminalEvent::Kind::kQuit};
    if (!events_.empty()) {
      const TerminalEvent event = events_.front();
      events_.pop_front();
      return event;
    }
    while (!bytes_.empty()) {
      const DecodedInput decoded = DecodeTerminalInput(bytes_, waitedForSequence || ended_);
      if (decoded.used == 0) break;
      bytes_.erase(0, decoded.used);
      waitedForSequence = false;
      if (!decoded.input) continue;
      switch (decoded.input->kind) {
        case TerminalInput::Kind::kKey: return {TerminalEvent::Kind::kKey, decoded.input->key};
        case TerminalInput::Kind::kInterrupt: return {TerminalEvent::Kind::kQuit};
        case TerminalInput::Kind::kSize:
          size_ = TerminalSize{decoded.input->columns, decoded.input->rows};
          return {TerminalEvent::Kind::kResize};
      }
    }
    if (ended_) return {TerminalEvent::Kind::kEnd};
    if (bytes_.empty()) {
      arrived_.wait(lock);
    } else {
      // The start of a sequence: its rest comes at once, or the Esc was a key alone.
      const std::size_t pending = bytes_.size();
      arrived_.wait_for(lock, kSequenceWait, [&] { return quit_ || bytes_.size() != pending; });
      waitedForSequence = bytes_.size() == pending;
    }
  }
}

}  // namespace zoreva
