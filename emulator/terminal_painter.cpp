#include "emulator/terminal_painter.h"

#include <tuple>

#include "emulator/mazovia.h"

namespace zoreva {

namespace {

constexpr int kWidth = Screen::kWidth, kHeight = Screen::kHeight;
// Unchanged cells a run may send again to bridge a gap, when that is shorter than a move.
constexpr int kLongestBridge = 8;

std::string RgbParameters(std::uint32_t rgb) {
  return std::to_string(rgb >> 16 & 0xFF) + ";" + std::to_string(rgb >> 8 & 0xFF) + ";" +
         std::to_string(rgb & 0xFF);
}

// The shortest escape that sets the colours that differ; empty when none does.
std::string ColourEscape(std::optional<std::uint32_t> foreground,
                         std::optional<std::uint32_t> background, const ShownCell &cell) {
  const bool newForeground = foreground != cell.foreground;
  const bool newBackground = background != cell.background;
  if (!newForeground && !newBackground) return "";
  std::string escape = "\x1b[";
  if (newForeground) escape += "38;2;" + RgbParameters(cell.foreground);
  if (newForeground && newBackground) escape += ";";
  if (newBackground) escape += "48;2;" + RgbParameters(cell.background);
  return escape + "m";
}

// The shortest move to (x, y): forward on the same row, or to the row and column.
std::string CursorMove(bool known, int fromX, int fromY, int x, int y) {
  std::string absolute = "\x1b[" + std::to_string(y + 1);
  if (x > 0) absolute += ";" + std::to_string(x + 1);
  absolute += "H";
  if (known && fromY == y && fromX < x) {
    std::string forward = "\x1b[" + (x - fromX > 1 ? std::to_string(x - fromX) : "") + "C";
    if (forward.size() < absolute.size()) return forward;
  }
  return absolute;
}

// A palette entry (0x..BBGGRR) as 0xRRGGBB.
std::uint32_t Rgb(std::uint32_t entry) {
  return (entry & 0xFF) << 16 | (entry & 0xFF00) | (entry >> 16 & 0xFF);
}

std::size_t CharacterBytes(char32_t character) {
  std::string text;
  AppendUtf8(text, character);
  return text.size();
}

}  // namespace

ShownFrame ShownFrameOf(const Screen &screen, const std::uint32_t *palette) {
  ShownFrame frame;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Cell &cell = screen.At(x, y);
      frame[y * kWidth + x] = {cell.character, Rgb(palette[cell.foreground]),
                               Rgb(palette[cell.background])};
    }
  return frame;
}

std::string FrameAsColouredLines(const ShownFrame &frame) {
  std::string out;
  for (int y = 0; y < kHeight; ++y) {
    std::optional<std::uint32_t> foreground, background;
    for (int x = 0; x < kWidth; ++x) {
      const ShownCell &cell = frame[y * kWidth + x];
      out += ColourEscape(foreground, background, cell);
      foreground = cell.foreground;
      background = cell.background;
      AppendUtf8(out, cell.character);
    }
    out += "\x1b[0m\n";
  }
  return out;
}

void TerminalPainter::Forget() {
  shown_.reset();
  cursorKnown_ = false;
  foreground_.reset();
  background_.reset();
}

std::string TerminalPainter::Paint(const ShownFrame &frame) {
  std::string out;
  if (!shown_) out = "\x1b[0m\x1b[2J";  // also clears what lies beyond the 80 by 25 cells
  auto send = [&](std::string &to, int x, int y) {
    const ShownCell &cell = frame[y * kWidth + x];
    to += ColourEscape(foreground_, background_, cell);
    foreground_ = cell.foreground;
    background_ = cell.background;
    AppendUtf8(to, cell.character);
    cursorX_ = x + 1;
    cursorY_ = y;
    cursorKnown_ = cursorX_ < kWidth;  // after the last column the terminal waits to wrap
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (shown_ && (*shown_)[y * kWidth + x] == frame[y * kWidth + x]) continue;
      if (!cursorKnown_ || cursorY_ != y || cursorX_ != x) {
        const std::string move = CursorMove(cursorKnown_, cursorX_, cursorY_, x, y);
        bool bridged = false;
        if (cursorKnown_ && cursorY_ == y && cursorX_ < x && x - cursorX_ <= kLongestBridge) {
          // Sending the unchanged cells between again may be shorter than the move, counting
          // the colours the changed cell then needs.
          const auto saved = std::make_tuple(cursorX_, foreground_, background_);
          const std::size_t moved =
              move.size() + ColourEscape(foreground_, background_, frame[y * kWidth + x]).size();
          std::string bridge;
          for (int column = cursorX_; column < x; ++column) send(bridge, column, y);
          bridged = bridge.size() +
                        ColourEscape(foreground_, background_, frame[y * kWidth + x]).size() <=
                    moved;
          if (bridged) {
            out += bridge;
          } else {
            std::tie(cursorX_, foreground_, background_) = saved;
            cursorKnown_ = true;
          }
        }
        if (!bridged) out += move;
        cursorX_ = x;
        cursorY_ = y;
        cursorKnown_ = true;
      }
      send(out, x, y);
    }
  }
  shown_ = frame;
  return out;
}

std::size_t ChangedCellsFloorBytes(const ShownFrame &before, const ShownFrame &after) {
  std::size_t bytes = 0;
  std::optional<std::uint32_t> foreground, background;
  int nextX = -1, nextY = -1;  // where the changed cell before left the cursor
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const ShownCell &cell = after[y * kWidth + x];
      if (before[y * kWidth + x] == cell) continue;
      if (nextX != x || nextY != y) bytes += CursorMove(nextY >= 0, nextX, nextY, x, y).size();
      bytes += ColourEscape(foreground, background, cell).size() + CharacterBytes(cell.character);
      foreground = cell.foreground;
      background = cell.background;
      nextX = x + 1;
      nextY = y;
    }
  return bytes;
}

}  // namespace zoreva
