// A picture of a colour set for people who would rather look than read: the 16 colours with
// their names and values, and the contrast table (every foreground on every background with
// its WCAG ratio; judged pairs framed, those below the threshold marked), as SVG text.
#pragma once

#include <string>

#include "scheme/contrast.h"

namespace zoreva {

std::string SchemePicture(const ColourSet &set, const ContrastReport &report);

}  // namespace zoreva
