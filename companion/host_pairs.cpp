#include "companion/host_pairs.h"

#include <algorithm>

#include "hostfacts/drawn_pairs.h"

namespace zoreva {

std::vector<ColourPairIndices> JudgedPairs(bool everyPair) {
  if (everyPair) return EveryPair();
  std::vector<ColourPairIndices> pairs;
  for (const HostColourPair &drawn : host_colours::kAllDrawnPairs) {
    const ColourPairIndices pair{drawn.foreground, drawn.background};
    if (drawn.judged && std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
      pairs.push_back(pair);
  }
  return pairs;
}

std::string PairUses(const ColourPairIndices &pair) {
  std::string uses;
  for (const HostColourPair &drawn : host_colours::kAllDrawnPairs)
    if (drawn.foreground == pair.foreground && drawn.background == pair.background)
      uses += (uses.empty() ? "" : "; ") + std::string(drawn.use);
  return uses;
}

}  // namespace zoreva
