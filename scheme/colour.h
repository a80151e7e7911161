// One colour as the host shows it: three 8-bit sRGB components, and its "#rrggbb" text.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hostfacts/settings_contract.h"

namespace zoreva {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  auto operator<=>(const Rgb &) const = default;
};

// "#rrggbb" in lower case.
std::string ToHex(Rgb colour);
// "#rrggbb" or "rrggbb", either case; anything else (short forms, alpha, blanks) is refused.
std::optional<Rgb> ParseHex(std::string_view text);

// The host's palette entry 0x02BBGGRR and back; the top byte is not a colour.
constexpr std::uint32_t ToPaletteEntry(Rgb colour) {
  return host::ComposePaletteEntry(colour.red, colour.green, colour.blue);
}
constexpr Rgb FromPaletteEntry(std::uint32_t entry) {
  return {static_cast<std::uint8_t>(host::EntryRed(entry)),
          static_cast<std::uint8_t>(host::EntryGreen(entry)),
          static_cast<std::uint8_t>(host::EntryBlue(entry))};
}

// A component in 0..1 as 8 bits, rounded to the nearest and limited to 0..255.
std::uint8_t ComponentFromUnit(double value);

}  // namespace zoreva
