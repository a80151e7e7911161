// The real console: 24-bit colour escapes out, key events in as PC BIOS key codes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "emulator/keys.h"

class Terminal {
 public:
  // True when both standard handles are a console, which is then switched to escape
  // output, raw key input, the alternate screen and a hidden cursor.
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
  bool open_ = false;
};
