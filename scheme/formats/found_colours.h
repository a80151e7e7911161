// The colours a reader has found, by ANSI index, made into a set once all 16 are there; a
// set with some missing is refused with the format's own names for the missing ones.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "scheme/colour_set.h"

namespace zoreva {

using FoundColours = std::array<std::optional<Rgb>, kColourCount>;  // ANSI order

// `label(ansi)` names a colour as the file would ("terminal.ansiRed"); `line` is where the
// colours were looked for (0 when no line applies).
Result<ColourSet> ColourSetFromFound(const FoundColours &found, const std::string &source, int line,
                                     const std::function<std::string(int ansi)> &label);

}  // namespace zoreva
