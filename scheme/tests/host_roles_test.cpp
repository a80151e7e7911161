// A scheme's own background, foreground, selection and cursor colours placed into the host
// colours that play those parts: the mapping as the docs table gives it, only those colours
// changing, and a role the scheme lacks leaving the ANSI mapping's colour.
#include "scheme/host_roles.h"

#include <gtest/gtest.h>

#include "scheme/tests/colour_set_samples.h"

namespace zoreva {

namespace {

constexpr Rgb kBackground{0x1a, 0x14, 0x10}, kForeground{0xe8, 0xd8, 0xc0},
    kSelection{0x4a, 0x3a, 0x2a}, kCursor{0xff, 0xb0, 0x40}, kCursorText{0x1a, 0x14, 0x11},
    kSelectionText{0xff, 0xff, 0xff};

TEST(HostRolesTest, EachRoleGoesIntoTheHostColourThatPlaysItsPart) {
  // The table of docs/host.md: role, host colour, and a pair of the host drawn in it.
  const struct {
    SchemeRole role;
    int host;
    HostColourPair pair;
  } table[] = {
      {SchemeRole::kBackground, 1, host_colours::kDesktopText},
      {SchemeRole::kForeground, 15, host_colours::kDesktopText},
      {SchemeRole::kSelectionBackground, 8, host_colours::kIdleSelection},
      {SchemeRole::kCursor, 14, host_colours::kFocusedField},
  };
  ASSERT_EQ(kHostRolePlaces.size(), std::size(table));
  for (std::size_t i = 0; i < std::size(table); ++i) {
    EXPECT_EQ(kHostRolePlaces[i].role, table[i].role) << i;
    EXPECT_EQ(kHostRolePlaces[i].host, table[i].host) << RoleName(table[i].role);
    EXPECT_TRUE(table[i].pair.foreground == table[i].host ||
                table[i].pair.background == table[i].host)
        << RoleName(table[i].role);
  }
}

TEST(HostRolesTest, OnlyTheRolesTheSchemeGivesChangeTheirHostColours) {
  const struct {
    const char *why;
    SchemeRoles roles;
    std::vector<int> changed;  // host colours that take a role's colour
    std::size_t absent, unplaced;
  } cases[] = {
      {"every role",
       {kBackground, kForeground, kCursor, kCursorText, kSelection, kSelectionText},
       {1, 15, 8, 14},
       0,
       2},
      {"background and foreground only", {kBackground, kForeground, {}, {}, {}, {}}, {1, 15}, 2, 0},
      {"cursor text alone has no place", {{}, {}, {}, kCursorText, {}, {}}, {}, 4, 1},
      {"none", {}, {}, 4, 0},
  };
  const ColourSet ansi = ReferenceScheme();
  for (const auto &c : cases) {
    const PlacedRoles placed = PlaceSchemeRoles(Scheme{"warm", ansi, c.roles});
    for (int host = 0; host < kColourCount; ++host) {
      const bool changed = std::find(c.changed.begin(), c.changed.end(), host) != c.changed.end();
      if (!changed) {
        EXPECT_EQ(placed.set.colours[host], ansi.colours[host]) << c.why << ": " << host;
        continue;
      }
      for (const HostRolePlace &place : kHostRolePlaces) {
        if (place.host == host) {
          EXPECT_EQ(placed.set.colours[host], RoleColour(c.roles, place.role)) << c.why;
        }
      }
    }
    EXPECT_EQ(placed.placed.size(), c.changed.size()) << c.why;
    EXPECT_EQ(placed.absent.size(), c.absent) << c.why;
    EXPECT_EQ(placed.unplaced.size(), c.unplaced) << c.why;
  }
  // The desktop is drawn in the scheme's own text and background colours.
  const PlacedRoles warm = PlaceSchemeRoles(
      Scheme{"warm", ansi, {kBackground, kForeground, kCursor, {}, kSelection, {}}});
  EXPECT_EQ(warm.set.colours[host_colours::kDesktopText.background], kBackground);
  EXPECT_EQ(warm.set.colours[host_colours::kDesktopText.foreground], kForeground);
}

}  // namespace

}  // namespace zoreva
