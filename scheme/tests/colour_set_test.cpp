#include "scheme/colour_set.h"

#include <gtest/gtest.h>

#include "scheme/colour_space.h"

namespace zoreva {

// Published schemes list their colours in ANSI order; the host lists them in PC order.
TEST(ColourOrderTest, EveryHostIndexMapsToTheAnsiColourOfTheSameName) {
  struct Case {
    int host, ansi;
    const char *hostName, *ansiName;
  };
  const Case cases[] = {
      {0, 0, "black", "black"},
      {1, 4, "blue", "blue"},
      {2, 2, "green", "green"},
      {3, 6, "cyan", "cyan"},
      {4, 1, "red", "red"},
      {5, 5, "magenta", "magenta"},
      {6, 3, "brown", "yellow"},
      {7, 7, "light grey", "white"},
      {8, 8, "dark grey", "bright black"},
      {9, 12, "light blue", "bright blue"},
      {10, 10, "light green", "bright green"},
      {11, 14, "light cyan", "bright cyan"},
      {12, 9, "light red", "bright red"},
      {13, 13, "light magenta", "bright magenta"},
      {14, 11, "yellow", "bright yellow"},
      {15, 15, "white", "bright white"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hostName);
    EXPECT_EQ(AnsiIndexOfHostIndex(c.host), c.ansi);
    EXPECT_EQ(HostIndexOfAnsiIndex(c.ansi), c.host);
    EXPECT_EQ(HostColourName(c.host), c.hostName);
    EXPECT_EQ(AnsiColourName(c.ansi), c.ansiName);
  }
}

TEST(ColourOrderTest, AnsiOrderRoundTripsThroughTheHostOrder) {
  std::array<Rgb, kColourCount> ansi;
  for (int i = 0; i < kColourCount; ++i) ansi[i] = {static_cast<std::uint8_t>(i), 0, 0};
  const ColourSet set = FromAnsiOrder(ansi);
  EXPECT_EQ(set.colours[6].red, 3);  // brown is ANSI yellow
  EXPECT_EQ(ToAnsiOrder(set), ansi);
}

TEST(ColourTest, HexTextsAreReadStrictly) {
  EXPECT_EQ(ParseHex("#1a2B3c"), (Rgb{0x1a, 0x2b, 0x3c}));
  EXPECT_EQ(ParseHex("1a2b3c"), (Rgb{0x1a, 0x2b, 0x3c}));
  for (const char *bad : {"", "#", "#abc", "#1a2b3c4d", "#1a2b3g", " #1a2b3c", "#1a2b3c "})
    EXPECT_FALSE(ParseHex(bad).has_value()) << bad;
  EXPECT_EQ(ToHex({0xAB, 0x00, 0x7F}), "#ab007f");
}

TEST(ColourTest, PaletteEntriesCarryTheHostsTopByte) {
  EXPECT_EQ(ToPaletteEntry({0x11, 0x22, 0x33}), 0x02332211u);
  EXPECT_EQ(FromPaletteEntry(0xFF332211u), (Rgb{0x11, 0x22, 0x33}));
  EXPECT_EQ(ToPaletteEntry(HostDefaultColours().colours[6]), 0x020055AAu);  // brown
}

TEST(ColourSpaceTest, TheSrgbCurveRoundTripsAndMeetsItsKnownPoints) {
  EXPECT_DOUBLE_EQ(SrgbToLinear(0), 0);
  EXPECT_DOUBLE_EQ(SrgbToLinear(1), 1);
  EXPECT_NEAR(SrgbToLinear(0.5), 0.214041, 1e-6);
  EXPECT_NEAR(SrgbToLinear(0.04045), 0.04045 / 12.92, 1e-12);  // where the two pieces meet
  for (int i = 0; i <= 255; ++i)
    EXPECT_EQ(ComponentFromUnit(LinearToSrgb(SrgbToLinear(i / 255.0))), i);
}

}  // namespace zoreva
