// The real console: 24-bit colour escapes out, key events in as PC BIOS key codes.
//
// Keys come from the console's input. The screen goes out as escape sequences: through the
// console in its escape mode when standard output is the console, or as they are when
// standard output is a pipe to the terminal. The second is the way under wine, whose
// console keeps a cell grid of its own and would repaint the sequences as 16-colour text.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "emulator/keys.h"

class Terminal {
 public:
  // True when standard input is a console. It is switched to raw key input, the output to
  // escape sequences, the alternate screen and a hidden cursor.
  bool Open();
  void Close();  // puts the console back as it was
  bool IsOpen() const { return open_; }

  void Write(const std::string &utf8);
  // Waits for the next key; nothing when the console's input failed.
  std::optional<KeyCode> ReadKey();

 private:
  HANDLE input_ = nullptr, output_ = nullptr;
  DWORD inputMode_ = 0, outputMode_ = 0;
  UINT outputCodePage_ = 0;
  bool outputIsConsole_ = false;
  bool open_ = false;
};
