#include "emulator/terminal.h"

bool Terminal::Open() {
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(input_, &inputMode_)) return false;
  outputIsConsole_ = GetConsoleMode(output_, &outputMode_);
  if (outputIsConsole_) {
    outputCodePage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleMode(output_,
                   outputMode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  SetConsoleMode(input_, 0);
  open_ = true;
  Write("\x1b[?1049h\x1b[?25l\x1b[2J");
  return true;
}

void Terminal::Close() {
  if (!open_) return;
  Write("\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l");
  SetConsoleMode(input_, inputMode_);
  if (outputIsConsole_) {
    SetConsoleMode(output_, outputMode_);
    SetConsoleOutputCP(outputCodePage_);
  }
  open_ = false;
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

std::optional<KeyCode> Terminal::ReadKey() {
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputA(input_, &record, 1, &read)) return std::nullopt;
    if (read == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD &key = record.Event.KeyEvent;
    if (const std::optional<KeyCode> code = KeyFromConsoleEvent(
            key.wVirtualKeyCode, key.wVirtualScanCode, key.uChar.AsciiChar, key.dwControlKeyState))
      return code;
  }
}
