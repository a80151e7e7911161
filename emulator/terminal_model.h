// A terminal as far as the host drives it: reads the cursor moves, colour escapes and
// UTF-8 characters back into the cells they show. The tests and the benchmark use it to see
// what the bytes the host sends would show, and to count them against the frames.
#pragma once

#include <string>
#include <string_view>

#include "emulator/terminal_painter.h"

namespace zoreva {

class TerminalModel {
 public:
  // Bytes as they come, in pieces of any length.
  void Feed(std::string_view bytes);
  const ShownFrame &Frame() const { return cells_; }

 private:
  void Apply(char final, const std::string &parameters);
  void Put(char32_t character);

  ShownFrame cells_{};
  int x_ = 0, y_ = 0;
  std::uint32_t foreground_ = 0xAAAAAA, background_ = 0;
  std::string pending_;  // an escape sequence or a character not yet complete
};

}  // namespace zoreva
