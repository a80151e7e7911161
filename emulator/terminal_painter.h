// Paints the host's screen on a terminal that takes 24-bit colour escapes, keeping the
// frame it last sent so that a new frame sends only the cells whose character or colours
// changed, in runs, with the shortest cursor moves and colour escapes that do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "emulator/screen.h"

namespace zoreva {

// A cell as the terminal shows it: the character and both colours as 0xRRGGBB.
struct ShownCell {
  char32_t character = U' ';
  std::uint32_t foreground = 0, background = 0;
  bool operator==(const ShownCell &) const = default;
};
using ShownFrame = std::array<ShownCell, Screen::kWidth * Screen::kHeight>;

// The screen's cells through the palette as it stands.
ShownFrame ShownFrameOf(const Screen &screen, const std::uint32_t *palette);

// The frame as lines of text for output that scrolls on (the companion's preview): each
// line sets the colours where they change and ends with the terminal's own colours again.
std::string FrameAsColouredLines(const ShownFrame &frame);

class TerminalPainter {
 public:
  // The bytes that turn the terminal's picture into `frame`: every cell after a Forget (or
  // at first), the changed cells otherwise; nothing when no cell changed.
  std::string Paint(const ShownFrame &frame);
  // The terminal's picture, cursor and colours are no longer known (cleared, resized).
  void Forget();

 private:
  std::optional<ShownFrame> shown_;
  int cursorX_ = 0, cursorY_ = 0;
  bool cursorKnown_ = false;
  std::optional<std::uint32_t> foreground_, background_;  // the terminal's current colours
};

// The least a painter that sends each changed cell once must send to go from one frame to
// the next: each changed cell's character; a colour escape for the colours it does not
// share with the changed cell before it (both colours for the first one); and, where it
// does not follow the changed cell before it directly, the shortest cursor move to it.
std::size_t ChangedCellsFloorBytes(const ShownFrame &before, const ShownFrame &after);

}  // namespace zoreva
