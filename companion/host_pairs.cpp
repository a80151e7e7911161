#include "companion/host_pairs.h"

#include <algorithm>

#include "hostfacts/drawn_pairs.h"

namespace zoreva {

namespace {

PairKind KindOf(const ColourPairIndices &pair, bool judgedOnly) {
  bool drawn = false;
  for (const HostColourPair &use : host_colours::kAllDrawnPairs) {
    if (use.foreground != pair.foreground || use.background != pair.background) continue;
    if (judgedOnly && !use.judged) continue;
    if (use.kind == HostPairKind::kText) return PairKind::kText;
    drawn = true;
  }
  return drawn ? PairKind::kNonText : PairKind::kText;
}

}  // namespace

std::vector<JudgedPair> JudgedPairs(bool everyPair) {
  std::vector<JudgedPair> pairs;
  if (everyPair) {
    for (JudgedPair pair : EveryPair()) {
      pair.kind = KindOf(pair.pair, false);
      pairs.push_back(pair);
    }
    return pairs;
  }
  for (const HostColourPair &drawn : host_colours::kAllDrawnPairs) {
    const ColourPairIndices pair{drawn.foreground, drawn.background};
    if (drawn.judged && std::none_of(pairs.begin(), pairs.end(),
                                     [&](const JudgedPair &listed) { return listed.pair == pair; }))
      pairs.push_back({pair, KindOf(pair, true)});
  }
  return pairs;
}

std::vector<std::string> PairUseList(const ColourPairIndices &pair) {
  std::vector<std::string> uses;
  for (const HostColourPair &drawn : host_colours::kAllDrawnPairs)
    if (drawn.foreground == pair.foreground && drawn.background == pair.background)
      uses.emplace_back(drawn.use);
  return uses;
}

std::string PairUses(const ColourPairIndices &pair) {
  std::string text;
  for (const std::string &use : PairUseList(pair)) text += (text.empty() ? "" : "; ") + use;
  return text;
}

}  // namespace zoreva
