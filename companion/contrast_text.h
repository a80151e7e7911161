// The contrast report as text: the 16x16 table (in a terminal each cell in its own colours)
// and one line per pair below the threshold.
#pragma once

#include <string>

#include "scheme/contrast.h"

namespace zoreva {

// Rows are foregrounds, columns backgrounds; each cell the WCAG ratio (one decimal below 10),
// followed by "!" for a
// judged pair below the threshold and "." for a judged pair that meets it.
std::string ContrastTable(const ColourSet &set, const ContrastReport &report, bool swatches);
// " 15 white on  7 light grey      2.32  Lc -29.6  dialog: frame"
std::string PairLine(const PairContrast &pair);

}  // namespace zoreva
