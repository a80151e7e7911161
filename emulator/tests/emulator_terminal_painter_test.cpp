// The host's terminal painter: what its bytes show on a terminal, and that it sends only
// what changed, no more than each changed cell once.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "emulator/boxes.h"
#include "emulator/terminal_model.h"
#include "emulator/terminal_painter.h"

namespace zoreva {

namespace {

constexpr std::uint32_t kPalette[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x0055AA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

struct PaintedTerminal {
  TerminalPainter painter;
  TerminalModel terminal;
  std::string Paint(const Screen &screen, const std::uint32_t *palette) {
    const std::string bytes = painter.Paint(ShownFrameOf(screen, palette));
    terminal.Feed(bytes);
    return bytes;
  }
};

Screen Desktop() {
  Screen screen;
  DesktopState state;
  state.pluginStatus = "started";
  state.identification = "Zainstalowano wtyczk\x91 'ZOREVA'.";
  DrawDesktop(screen, state);
  return screen;
}

TEST(TerminalPainterTest, AChangeThatAffectsNoCellSendsNothing) {
  PaintedTerminal shown;
  const Screen screen = Desktop();
  EXPECT_FALSE(shown.Paint(screen, kPalette).empty());
  EXPECT_EQ(shown.Paint(screen, kPalette), "");
  std::uint32_t palette[16];
  std::memcpy(palette, kPalette, sizeof palette);
  Screen same = screen;
  same.Put(5, 5, screen.At(5, 5).character, screen.At(5, 5).foreground, screen.At(5, 5).background);
  EXPECT_EQ(shown.Paint(same, palette), "");
  // A palette entry that no cell shows (the desktop shows all 16; this screen two).
  Screen plain;
  plain.Clear(15, 1);
  shown.Paint(plain, palette);
  palette[5] = 0x123456;
  EXPECT_EQ(shown.Paint(plain, palette), "");
}

TEST(TerminalPainterTest, ChangedCellsAloneAreSentAndTheTerminalShowsTheNewFrame) {
  const struct {
    const char *change;
    void (*apply)(Screen &, std::uint32_t *);
  } changes[] = {
      {"the palette entry behind the background",
       [](Screen &, std::uint32_t *palette) { palette[1] = 0x0300AA; }},
      {"a palette entry of the text only", [](Screen &, std::uint32_t *p) { p[14] = 0x010203; }},
      {"scattered characters",
       [](Screen &s, std::uint32_t *) {
         s.Put(3, 1, U'x', 15, 1);
         s.Put(9, 1, U'y', 15, 1);
         s.Put(70, 12, U'ż', 14, 4);
       }},
      {"the end of a row and the start of the next",
       [](Screen &s, std::uint32_t *) {
         s.Put(79, 10, U'#', 0, 7);
         s.Put(0, 11, U'#', 0, 7);
       }},
      {"the last cell", [](Screen &s, std::uint32_t *) { s.Put(79, 24, U'║', 15, 4); }},
      {"a box",
       [](Screen &s, std::uint32_t *) {
         DrawBox(s, BoxStyle::kMessage, "STOP!!!",
                 "Licencja wygas\x92"
                 "a",
                 "\x05"
                 "Enter\x01 OK");
       }},
  };
  for (const auto &change : changes) {
    PaintedTerminal shown;
    Screen screen = Desktop();
    std::uint32_t palette[16];
    std::memcpy(palette, kPalette, sizeof palette);
    shown.Paint(screen, palette);
    ASSERT_EQ(shown.terminal.Frame(), ShownFrameOf(screen, palette)) << "the first paint";
    const ShownFrame before = ShownFrameOf(screen, palette);
    change.apply(screen, palette);
    const ShownFrame after = ShownFrameOf(screen, palette);
    const std::string bytes = shown.Paint(screen, palette);
    EXPECT_EQ(shown.terminal.Frame(), after) << change.change;
    EXPECT_GT(bytes.size(), 0u) << change.change;
    EXPECT_LE(bytes.size(), ChangedCellsFloorBytes(before, after)) << change.change;
  }
}

TEST(TerminalPainterTest, AfterForgettingTheTerminalTheWholeScreenIsSentOnAClearedTerminal) {
  PaintedTerminal shown;
  const Screen screen = Desktop();
  shown.Paint(screen, kPalette);
  shown.painter.Forget();
  shown.terminal.Feed("\x1b[2J");  // say the terminal lost its picture on a resize
  const std::string again = shown.Paint(screen, kPalette);
  EXPECT_EQ(again.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_EQ(shown.terminal.Frame(), ShownFrameOf(screen, kPalette));
}

// Seeded random frames, each a few changed cells close together in colours that differ from
// the cells between them, so that the painter weighs sending the cells between again against
// a cursor move, both ways: after every paint the terminal shows exactly the frame.
TEST(TerminalPainterTest, EveryFrameOfARandomSequenceIsShownExactly) {
  std::mt19937 random(20261219);
  PaintedTerminal shown;
  Screen screen = Desktop();
  shown.Paint(screen, kPalette);
  for (int frame = 0; frame < 400; ++frame) {
    const int y = static_cast<int>(random() % Screen::kHeight);
    int x = static_cast<int>(random() % 40);
    for (int cell = 0; cell < 4; ++cell) {
      x += 1 + static_cast<int>(random() % 9);
      if (x >= Screen::kWidth) break;
      screen.Put(x, y, U"ab#║ż"[random() % 5], static_cast<std::uint8_t>(random() % 16),
                 static_cast<std::uint8_t>(random() % 16));
    }
    shown.Paint(screen, kPalette);
    ASSERT_EQ(shown.terminal.Frame(), ShownFrameOf(screen, kPalette)) << "frame " << frame;
  }
}

}  // namespace

}  // namespace zoreva
