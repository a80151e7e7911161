// Colour texts of the desktop terminals' files besides "#rrggbb" (ParseHex): the KDE and
// mintty triple "r,g,b", and what GTK terminals take ("#rgb" up to "#rrrrggggbbbb" and
// "rgb(r,g,b)"), each component brought to 8 bits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "scheme/colour.h"

namespace zoreva {

// "r,g,b" with each component a decimal 0..255, blanks around the components allowed.
std::optional<Rgb> ParseDecimalTriple(std::string_view text);
// "r,g,b" of the colour.
std::string ToDecimalTriple(Rgb colour);

// "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb", "rgb(r,g,b)" or "rgba(r,g,b,a)" with
// components 0..255 (the alpha 0..1 plays no part in a palette).
std::optional<Rgb> ParseGtkColour(std::string_view text);
// The refusal of a value that ParseGtkColour does not take: `key: "value" is not a colour ...`.
Error NotAGtkColour(const std::string &source, int line, std::string_view key,
                    std::string_view value);

}  // namespace zoreva
