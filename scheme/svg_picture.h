// Pictures of a colour set for people who would rather look than read, as SVG text: the 16
// colours with their names and values, and the contrast table (every foreground on every
// background with its contrast in the rule's unit; judged pairs framed, those below their
// threshold marked) with the failing pairs listed and what they are used for.
#pragma once

#include <string>
#include <vector>

#include "scheme/contrast.h"

namespace zoreva {

std::string SwatchesPicture(const ColourSet &set);

// What a pair is used for, one entry per use; empty when nothing draws it.
using PairUsesOf = std::vector<std::string> (*)(const ColourPairIndices &pair);
std::string ContrastPicture(const ColourSet &set, const ContrastReport &report, PairUsesOf uses);

// The width of a line of text at a font size, as the pictures reckon it when they lay text
// out (a generous average for the sans-serif and monospace faces they name).
double EstimatedTextWidth(std::string_view text, double fontSize);

}  // namespace zoreva
