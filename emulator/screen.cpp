#include "emulator/screen.h"

#include <algorithm>
#include <cstdio>

#include "emulator/mazovia.h"
#include "hostfacts/drawn_pairs.h"

namespace zoreva {

namespace {

constexpr char kKeyLabelOn = 0x05, kKeyLabelOff = 0x01;

unsigned Red(std::uint32_t entry) { return entry & 0xFF; }
unsigned Green(std::uint32_t entry) { return entry >> 8 & 0xFF; }
unsigned Blue(std::uint32_t entry) { return entry >> 16 & 0xFF; }

void AppendXmlCharacter(std::string &out, char32_t c) {
  switch (c) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    default: AppendUtf8(out, c); break;
  }
}

}  // namespace

std::string HtmlColour(std::uint32_t entry) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", Red(entry), Green(entry), Blue(entry));
  return text;
}

void Screen::Clear(std::uint8_t foreground, std::uint8_t background) {
  Fill(0, 0, kWidth, kHeight, U' ', foreground, background);
}

void Screen::Put(int x, int y, char32_t character, std::uint8_t foreground,
                 std::uint8_t background) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  cells_[y][x] = Cell{character, static_cast<std::uint8_t>(foreground & 15),
                      static_cast<std::uint8_t>(background & 15)};
}

void Screen::Fill(int x, int y, int width, int height, char32_t character, std::uint8_t foreground,
                  std::uint8_t background) {
  // Only the cells on the screen: a plug-in's dialog may claim any size.
  const int right = std::min(x + width, kWidth), bottom = std::min(y + height, kHeight);
  for (int row = std::max(y, 0); row < bottom; ++row)
    for (int column = std::max(x, 0); column < right; ++column)
      Put(column, row, character, foreground, background);
}

int Screen::Text(int x, int y, std::string_view text, std::uint8_t foreground,
                 std::uint8_t background, int maxWidth) {
  int written = 0;
  for (char byte : text) {
    if (maxWidth >= 0 && written == maxWidth) break;
    const auto value = static_cast<unsigned char>(byte);
    Put(x + written++, y, value < 0x20 ? U' ' : MazoviaToUnicode(value), foreground, background);
  }
  return written;
}

int Screen::MarkedText(int x, int y, std::string_view text, std::uint8_t foreground,
                       std::uint8_t keyLabel, std::uint8_t background, int maxWidth) {
  int written = 0;
  std::uint8_t colour = foreground;
  for (char byte : text) {
    if (byte == kKeyLabelOn || byte == kKeyLabelOff) {
      colour = byte == kKeyLabelOn ? keyLabel : foreground;
      continue;
    }
    if (maxWidth >= 0 && written == maxWidth) break;
    written += Text(x + written, y, std::string_view(&byte, 1), colour, background);
  }
  return written;
}

int MarkedTextWidth(std::string_view text) {
  int width = 0;
  for (char byte : text) width += byte != kKeyLabelOn && byte != kKeyLabelOff;
  return width;
}

void Screen::Frame(int x, int y, int width, int height, std::uint8_t foreground,
                   std::uint8_t background) {
  Fill(x, y, width, height, U' ', foreground, background);
  for (int column = x + 1; column < x + width - 1; ++column) {
    Put(column, y, U'═', foreground, background);
    Put(column, y + height - 1, U'═', foreground, background);
  }
  for (int row = y + 1; row < y + height - 1; ++row) {
    Put(x, row, U'║', foreground, background);
    Put(x + width - 1, row, U'║', foreground, background);
  }
  Put(x, y, U'╔', foreground, background);
  Put(x + width - 1, y, U'╗', foreground, background);
  Put(x, y + height - 1, U'╚', foreground, background);
  Put(x + width - 1, y + height - 1, U'╝', foreground, background);
}

void Screen::Shadow(int x, int y, int width, int height) {
  auto darken = [this](int column, int row) {
    if (column < 0 || row < 0 || column >= kWidth || row >= kHeight) return;
    cells_[row][column].foreground = host_colours::kShadow.foreground;
    cells_[row][column].background = host_colours::kShadow.background;
  };
  for (int row = y + 1; row <= y + height; ++row) darken(x + width, row);
  for (int column = x + 1; column <= x + width; ++column) darken(column, y + height);
}

std::string Screen::RowText(int y) const {
  std::string out;
  for (const Cell &cell : cells_[y]) AppendUtf8(out, cell.character);
  return out;
}

std::string Screen::ToSvg(const std::uint32_t *palette) const {
  constexpr int kCellWidth = 9, kCellHeight = 18;
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\">\n",
                kWidth * kCellWidth, kHeight * kCellHeight, kWidth * kCellWidth,
                kHeight * kCellHeight);
  out += line;
  // Backgrounds as runs of equal colour, then the text as runs of equal foreground.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth;) {
      int end = x;
      while (end < kWidth && cells_[y][end].background == cells_[y][x].background) ++end;
      std::snprintf(line, sizeof line,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
                    x * kCellWidth, y * kCellHeight, (end - x) * kCellWidth, kCellHeight,
                    HtmlColour(palette[cells_[y][x].background]).c_str());
      out += line;
      x = end;
    }
  }
  out +=
      "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"15\" "
      "xml:space=\"preserve\">\n";
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth;) {
      int end = x;
      while (end < kWidth && cells_[y][end].foreground == cells_[y][x].foreground) ++end;
      // A text element per stretch of the run without two blanks in a row: browsers collapse
      // blanks in a row and drop them at the ends, and would stretch the rest over the length.
      for (int first = x; first < end;) {
        if (cells_[y][first].character == U' ') {
          ++first;
          continue;
        }
        int last = first + 1;  // one past the stretch's last visible character
        for (int next = last; next < end; ++next) {
          if (cells_[y][next].character != U' ')
            last = next + 1;
          else if (next + 1 < end && cells_[y][next + 1].character == U' ')
            break;
        }
        std::string text;
        for (int column = first; column < last; ++column)
          AppendXmlCharacter(text, cells_[y][column].character);
        std::snprintf(line, sizeof line,
                      "<text x=\"%d\" y=\"%d\" textLength=\"%d\" lengthAdjust=\"spacingAndGlyphs\" "
                      "fill=\"%s\">",
                      first * kCellWidth, y * kCellHeight + 14, (last - first) * kCellWidth,
                      HtmlColour(palette[cells_[y][x].foreground]).c_str());
        out += line;
        out += text;
        out += "</text>\n";
        first = last;
      }
      x = end;
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace zoreva
