// The colour pairs the host draws, as the emulator lists them, for judging a scheme.
#pragma once

#include <string>
#include <vector>

#include "scheme/contrast.h"

namespace zoreva {

// The pairs the host draws that count, each as text unless every use of it is lines or marks;
// with everyPair, all 256, those the host never draws as text.
std::vector<JudgedPair> JudgedPairs(bool everyPair);
// What the host draws in the pair, one entry per use ("dialog: frame", ...); empty for a pair
// it never draws.
std::vector<std::string> PairUseList(const ColourPairIndices &pair);
// The uses joined by "; ".
std::string PairUses(const ColourPairIndices &pair);

}  // namespace zoreva
