#include "scheme/colour_set.h"

#include "hostfacts/default_palette.h"

namespace zoreva {

std::string_view HostColourName(int host) {
  static constexpr std::string_view kNames[kColourCount] = {
      "black",     "blue",          "green",     "cyan",       "red",         "magenta",
      "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
      "light red", "light magenta", "yellow",    "white"};
  return kNames[host];
}

std::string_view AnsiColourName(int ansi) {
  static constexpr std::string_view kNames[kColourCount] = {
      "black",        "red",           "green",       "yellow",         "blue",
      "magenta",      "cyan",          "white",       "bright black",   "bright red",
      "bright green", "bright yellow", "bright blue", "bright magenta", "bright cyan",
      "bright white"};
  return kNames[ansi];
}

ColourSet FromAnsiOrder(const std::array<Rgb, kColourCount> &ansi) {
  ColourSet set;
  for (int host = 0; host < kColourCount; ++host)
    set.colours[host] = ansi[AnsiIndexOfHostIndex(host)];
  return set;
}

std::array<Rgb, kColourCount> ToAnsiOrder(const ColourSet &set) {
  std::array<Rgb, kColourCount> ansi;
  for (int host = 0; host < kColourCount; ++host)
    ansi[AnsiIndexOfHostIndex(host)] = set.colours[host];
  return ansi;
}

ColourSet HostDefaultColours() {
  ColourSet set;
  for (int host = 0; host < kColourCount; ++host)
    set.colours[host] = FromPaletteEntry(kDefaultPalette[host]);
  return set;
}

}  // namespace zoreva
