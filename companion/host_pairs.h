// The colour pairs the host draws, as the emulator lists them, for judging a scheme.
#pragma once

#include <string>
#include <vector>

#include "scheme/contrast.h"

namespace zoreva {

// The pairs the host draws text in; with everyPair, all 256.
std::vector<ColourPairIndices> JudgedPairs(bool everyPair);
// What the host draws in the pair ("dialog: frame; ..."); empty for a pair it never draws.
std::string PairUses(const ColourPairIndices &pair);

}  // namespace zoreva
