// A colour shown in the terminal: a patch of 24-bit background colour.
#pragma once

#include <string>

#include "scheme/colour.h"

namespace zoreva {

// Four cells of the colour, then the terminal's own colours again.
std::string Swatch(Rgb colour);

}  // namespace zoreva
