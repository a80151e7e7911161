// The host's text screen: 80 by 25 cells, each a character with a foreground and a
// background colour that are indices into the 16-entry palette. It is shown through the
// palette as it stands, on the terminal in 24-bit colour (terminal_painter.h) or as an SVG
// picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zoreva {

using PaletteColours = std::uint32_t[16];  // 0x..BBGGRR, the top byte is not a colour

struct Cell {
  char32_t character = U' ';
  std::uint8_t foreground = 7, background = 0;
};

class Screen {
 public:
  static constexpr int kWidth = 80, kHeight = 25;

  void Clear(std::uint8_t foreground, std::uint8_t background);
  void Put(int x, int y, char32_t character, std::uint8_t foreground, std::uint8_t background);
  void Fill(int x, int y, int width, int height, char32_t character, std::uint8_t foreground,
            std::uint8_t background);
  // Writes a Mazovia text on one row, at most maxWidth cells (all that fit when negative);
  // answers the cells written.
  int Text(int x, int y, std::string_view text, std::uint8_t foreground, std::uint8_t background,
           int maxWidth = -1);
  // Like Text, with the byte 0x05 switching to the key-label colour and 0x01 back.
  int MarkedText(int x, int y, std::string_view text, std::uint8_t foreground,
                 std::uint8_t keyLabel, std::uint8_t background, int maxWidth = -1);
  // A double-line frame around the rectangle, its inside filled with blanks.
  void Frame(int x, int y, int width, int height, std::uint8_t foreground, std::uint8_t background);
  // Darkens the cells one to the right of and one below the rectangle.
  void Shadow(int x, int y, int width, int height);

  const Cell &At(int x, int y) const { return cells_[y][x]; }
  std::string RowText(int y) const;  // UTF-8

  std::string ToSvg(const std::uint32_t *palette) const;

 private:
  Cell cells_[kHeight][kWidth];
};

// The cells a marked text takes: its bytes without the markup.
int MarkedTextWidth(std::string_view text);

// "#RRGGBB" of a palette entry.
std::string HtmlColour(std::uint32_t entry);

}  // namespace zoreva
