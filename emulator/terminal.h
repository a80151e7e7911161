// The real terminal: 24-bit colour escapes out; keys, size changes and "quit" in.
//
// The screen goes out as escape sequences: through the console in its escape mode when
// standard output is the console, or as they are when standard output is a pipe to the
// terminal. The second is the way under wine, whose console keeps a cell grid of its own
// and would repaint the sequences as 16-colour text.
//
// Keys come from the console's key events when standard input is a console, or as the
// terminal's own bytes when it is not (tools/run-host.sh hands them over in raw mode, with
// a size report at the start and after every change of the window's size). Ctrl-C,
// Ctrl-Break and the console's close event all mean "quit".
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "emulator/keys.h"

namespace zoreva {

struct TerminalSize {
  int columns = 0, rows = 0;
  bool operator==(const TerminalSize &) const = default;
};

struct TerminalEvent {
  enum class Kind { kKey, kResize, kQuit, kEnd };
  Kind kind = Kind::kEnd;
  KeyCode key = 0;
};

class Terminal {
 public:
  // True when there is a standard input to read keys from. The console, if it is one, is
  // switched to raw key input; the output to escape sequences, the alternate screen and a
  // hidden cursor.
  bool Open();
  // Puts the terminal back as it was. A console close waiting for the host ends after it.
  void Close();
  bool IsOpen() const { return open_; }

  void Write(const std::string &utf8);
  // Waits for the next key, size change or quit; kEnd when the input has ended or failed.
  TerminalEvent Read();
  // The size last reported; nothing while none was.
  std::optional<TerminalSize> Size();

 private:
  void ReadConsoleEvents();  // the reader thread for a console
  void ReadBytes();          // the reader thread for a byte stream
  void Push(const TerminalEvent &event);
  void SetSize(TerminalSize size);
  std::optional<TerminalSize> ConsoleWindowSize() const;
  static BOOL WINAPI OnControlEvent(DWORD event);

  HANDLE input_ = nullptr, output_ = nullptr, screenBuffer_ = nullptr;
  HANDLE closed_ = nullptr;  // set once the terminal is put back
  DWORD inputMode_ = 0, outputMode_ = 0;
  UINT outputCodePage_ = 0;
  bool inputIsConsole_ = false, outputIsConsole_ = false;
  bool open_ = false;

  // Filled by the reader thread and the control handler, emptied by Read.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<TerminalEvent> events_;
  std::string bytes_;  // undecoded bytes of a byte stream
  bool ended_ = false, quit_ = false;
  std::optional<TerminalSize> size_;
};

}  // namespace zoreva
