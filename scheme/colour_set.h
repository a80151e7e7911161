// The 16 colours of a scheme in the host's order (the PC text-mode order: black, blue,
// green, cyan, red, magenta, brown, light grey, then the bright ones), the host's names for
// them, and the one mapping between that order and the ANSI order that published schemes
// use (black, red, green, yellow, blue, magenta, cyan, white, then the bright ones).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scheme/colour.h"

namespace zoreva {

constexpr int kColourCount = 16;

struct ColourSet {
  std::array<Rgb, kColourCount> colours{};  // host order
  auto operator<=>(const ColourSet &) const = default;
};

// The ANSI index of each host index; the mapping is its own inverse.
constexpr std::array<int, kColourCount> kAnsiIndexOfHostIndex = {0, 4,  2,  6,  1, 5,  3,  7,
                                                                 8, 12, 10, 14, 9, 13, 11, 15};
constexpr int AnsiIndexOfHostIndex(int host) { return kAnsiIndexOfHostIndex[host]; }
constexpr int HostIndexOfAnsiIndex(int ansi) { return kAnsiIndexOfHostIndex[ansi]; }
static_assert([] {
  for (int i = 0; i < kColourCount; ++i)
    if (HostIndexOfAnsiIndex(AnsiIndexOfHostIndex(i)) != i) return false;
  return true;
}());

// "black", "blue", ..., "light grey", "dark grey", ..., "yellow", "white".
std::string_view HostColourName(int host);
// The ANSI names published schemes use: "black", "red", ..., "white", "bright black", ...
std::string_view AnsiColourName(int ansi);

ColourSet FromAnsiOrder(const std::array<Rgb, kColourCount> &ansi);
std::array<Rgb, kColourCount> ToAnsiOrder(const ColourSet &set);

// The host's own colours, before any plug-in or settings change them.
ColourSet HostDefaultColours();

}  // namespace zoreva
