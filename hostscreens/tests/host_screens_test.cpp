// The host's screens as the companion gets them: the host's own words on each, the palette
// editor's fields holding the selected colour's components, the same cells whatever the
// palette elsewhere, and the three ways out (cells, the screenshot, terminal lines) agreeing.
#include "hostscreens/host_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace zoreva {

namespace {

HostPaletteEntries Palette(std::uint32_t seed) {
  HostPaletteEntries palette{};
  for (std::uint32_t i = 0; i < 16; ++i)
    palette[i] = 0x02000000 | ((seed * 2654435761u + i * 40503u) & 0xFFFFFF);
  return palette;
}

std::string Text(HostScreen screen, const HostPaletteEntries &palette) {
  return HostScreenText(PaintHostScreen({screen, palette, "C:\\VELDRA\\veldra.ini"}));
}

}  // namespace

TEST(HostScreensTest, EachScreenShowsTheHostsOwnWords) {
  const struct {
    HostScreen screen;
    std::vector<std::string> words;
  } cases[] = {
      {HostScreen::kMain,
       {"VELDRA - text-mode host", "Plug-in: started", "C:\\VELDRA\\veldra.ini",
        "Zainstalowano wtyczkę 'ZOREVA'.", "Shift-F11 colours (plug-in)"}},
      {HostScreen::kEditor,
       {"Modyfikacja kolorów", "Składowa czerwona R:", "F12 OK", "[plug-in window open]",
        "key S-F11"}},
      {HostScreen::kMessage, {"STOP!!!", "nie został poprawnie zainicjowany", "Enter OK"}},
      {HostScreen::kNotice, {" VELDRA ", "Zainstalowano wtyczkę", "Esc show it next time"}},
  };
  for (const auto &c : cases) {
    const std::string text = Text(c.screen, Palette(1));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kHostScreenHeight);
    for (const std::string &words : c.words)
      EXPECT_NE(text.find(words), std::string::npos)
          << HostScreenName(c.screen) << ": " << words << "\n"
          << text;
  }
}

TEST(HostScreensTest, OnlyTheEditorsFieldsFollowThePaletteAndTheyShowTheSelectedColour) {
  HostPaletteEntries palette = Palette(2);
  palette[kEditorSelectedColour] = 0x02C1862E;  // red 46, green 134, blue 193
  for (HostScreen screen : kHostScreens) {
    const HostScreenCells one = PaintHostScreen({screen, palette}),
                          other = PaintHostScreen({screen, Palette(3)});
    int differing = 0;
    for (std::size_t i = 0; i < one.size(); ++i) {
      EXPECT_EQ(one[i].foreground, other[i].foreground);
      EXPECT_EQ(one[i].background, other[i].background);
      differing += one[i].character != other[i].character;
    }
    EXPECT_EQ(differing > 0, screen == HostScreen::kEditor) << HostScreenName(screen);
  }
  // Each number field shows its component right-aligned, one blank after it.
  const std::string editor = Text(HostScreen::kEditor, palette);
  for (const char *field : {"    46 ", "   134 ", "   193 "})
    EXPECT_NE(editor.find(field), std::string::npos) << field << "\n" << editor;
}

TEST(HostScreensTest, ScreenshotAndTerminalLinesShowTheCellsThroughThePalette) {
  const HostPaletteEntries palette = Palette(4);
  const HostScreenCells cells = PaintHostScreen({HostScreen::kNotice, palette});
  auto hex = [&](int index) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", palette[index] & 0xFF,
                  palette[index] >> 8 & 0xFF, palette[index] >> 16 & 0xFF);
    return std::string(text);
  };
  auto escape = [&](int index) {
    return std::to_string(palette[index] & 0xFF) + ";" +
           std::to_string(palette[index] >> 8 & 0xFF) + ";" +
           std::to_string(palette[index] >> 16 & 0xFF) + "m";
  };
  const std::string svg = HostScreenSvg(cells, palette);
  const std::string lines = HostScreenColouredLines(cells, palette);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), kHostScreenHeight);
  for (int index : {cells[0].background, cells[12 * kHostScreenWidth + 40].background,
                    cells[12 * kHostScreenWidth + 40].foreground}) {
    EXPECT_NE(svg.find("fill=\"" + hex(index) + "\""), std::string::npos) << index;
    EXPECT_NE(lines.find(escape(index)), std::string::npos) << index;
  }
  // Browsers collapse blanks in a row and drop them at a text's ends, which would stretch
  // the text over its cells: no text holds such blanks.
  for (std::size_t at = 0; (at = svg.find("<text ", at)) != std::string::npos; ++at) {
    const std::size_t start = svg.find('>', at) + 1;
    const std::string text = svg.substr(start, svg.find("</text>", start) - start);
    EXPECT_FALSE(text.empty() || text.front() == ' ' || text.back() == ' ' ||
                 text.find("  ") != std::string::npos)
        << "[" << text << "]";
  }
  std::istringstream rows(lines);
  for (std::string row; std::getline(rows, row);) EXPECT_TRUE(row.ends_with("\x1b[0m")) << row;
}

}  // namespace zoreva
