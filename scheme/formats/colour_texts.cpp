#include "scheme/formats/colour_texts.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include "common/text.h"
#include "scheme/formats/text_lines.h"

namespace zoreva {

namespace {

// The parts of a list "a,b,c" with the blanks around each removed.
template <std::size_t N>
std::optional<std::array<std::string_view, N>> SplitList(std::string_view text) {
  std::array<std::string_view, N> parts;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t comma = text.find(',');
    if ((comma == std::string_view::npos) != (i == N - 1)) return std::nullopt;
    parts[i] = TrimBlanks(text.substr(0, comma));
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
  }
  return parts;
}

std::optional<Rgb> Triple(const std::string_view (&parts)[3]) {
  std::uint8_t components[3];
  for (int i = 0; i < 3; ++i) {
    const std::optional<int> value = SmallDecimal(parts[i]);
    if (!value || *value > 255) return std::nullopt;
    components[i] = static_cast<std::uint8_t>(*value);
  }
  return Rgb{components[0], components[1], components[2]};
}

std::optional<Rgb> FromParts(const auto &parts) {
  const std::string_view rgb[3] = {parts[0], parts[1], parts[2]};
  return Triple(rgb);
}

// "#" and 3, 6, 9 or 12 hex digits: each component of 1 to 4 digits scaled to 8 bits.
std::optional<Rgb> LongHex(std::string_view digits) {
  if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12) return std::nullopt;
  const std::size_t width = digits.size() / 3;
  const double top = static_cast<double>((1u << (4 * width)) - 1);
  std::uint8_t components[3];
  for (std::size_t i = 0; i < 3; ++i) {
    unsigned value = 0;
    const char *begin = digits.data() + i * width;
    const auto [end, error] = std::from_chars(begin, begin + width, value, 16);
    if (error != std::errc() || end != begin + width) return std::nullopt;
    components[i] = ComponentFromUnit(value / top);
  }
  return Rgb{components[0], components[1], components[2]};
}

}  // namespace

std::optional<Rgb> ParseDecimalTriple(std::string_view text) {
  const auto parts = SplitList<3>(text);
  return parts ? FromParts(*parts) : std::nullopt;
}

std::string ToDecimalTriple(Rgb colour) {
  return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
         std::to_string(colour.blue);
}

std::optional<Rgb> ParseGtkColour(std::string_view text) {
  if (text.starts_with('#')) {
    for (char c : text.substr(1))
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return LongHex(text.substr(1));
  }
  const bool alpha = text.starts_with("rgba(");
  if (!alpha && !text.starts_with("rgb(")) return std::nullopt;
  if (!text.ends_with(')')) return std::nullopt;
  const std::string_view inside = text.substr(alpha ? 5 : 4, text.size() - (alpha ? 6 : 5));
  if (!alpha) return ParseDecimalTriple(inside);
  const auto parts = SplitList<4>(inside);
  if (!parts) return std::nullopt;
  double opacity = -1;
  const std::string_view a = (*parts)[3];
  const auto [end, error] = std::from_chars(a.data(), a.data() + a.size(), opacity);
  if (a.empty() || error != std::errc() || end != a.data() + a.size() ||
      !(opacity >= 0 && opacity <= 1))
    return std::nullopt;
  return FromParts(*parts);
}

Error NotAGtkColour(const std::string &source, int line, std::string_view key,
                    std::string_view value) {
  return Error{source, line,
               std::string(key) + ": \"" + std::string(value) +
                   "\" is not a colour (#rrggbb, #rrrrggggbbbb or rgb(r,g,b))"};
}

}  // namespace zoreva
