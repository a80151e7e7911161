// The contrast report as text: the 16x16 table (in a terminal each cell in its own colours)
// with its legend, and one line per pair.
#pragma once

#include <string>

#include "scheme/contrast.h"

namespace zoreva {

// Rows are foregrounds, columns backgrounds; each cell the contrast in the rule's unit (a
// WCAG ratio with one decimal below 10, or the size of APCA's Lc), in brackets for a judged
// pair below its threshold and in parentheses for a judged pair that meets it. A legend
// follows the table.
std::string ContrastTable(const ColourSet &set, const ContrastReport &report, bool swatches);
// "15 white         on  7 light grey    2.32 < 3 lines   Lc  -29.6  dialog: frame"
std::string PairLine(const PairContrast &pair);

}  // namespace zoreva
