#include "scheme/colour.h"

#include <cmath>
#include <cstdio>

namespace zoreva {

std::string ToHex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

static std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<Rgb> ParseHex(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint8_t components[3];
  for (int i = 0; i < 3; ++i) {
    const auto high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (!high || !low) return std::nullopt;
    components[i] = static_cast<std::uint8_t>(*high * 16 + *low);
  }
  return Rgb{components[0], components[1], components[2]};
}

std::uint8_t ComponentFromUnit(double value) {
  if (!(value > 0)) return 0;  // also NaN
  if (value >= 1) return 255;
  return static_cast<std::uint8_t>(std::lround(value * 255.0));
}

}  // namespace zoreva
