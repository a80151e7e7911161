// The contrast check and fix on any input: the first line is a --min-contrast value as a
// user types it, one byte chooses the host's pairs or all 256, and the rest are the 16
// colours (missing bytes repeat what came, so short inputs give sets that fail everywhere).
// The fix must keep its promises: colours in no failing pair unchanged, no passing pair
// made to fail, and the pairs it reports exactly those still below the threshold.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hostfacts/drawn_pairs.h"
#include "scheme/fix.h"

using namespace zoreva;

namespace {

std::vector<ColourPairIndices> HostPairs() {
  std::vector<ColourPairIndices> pairs;
  for (const HostColourPair &pair : host_colours::kAllDrawnPairs)
    if (pair.judged) pairs.push_back({pair.foreground, pair.background});
  return pairs;
}

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const std::size_t lineEnd = std::min(input.find('\n'), input.size());
  const Result<double> threshold = ParseMinimumContrast(input.substr(0, lineEnd), "fuzz");
  if (!threshold) return 0;
  Require(*threshold >= 1 && *threshold <= 21);
  std::string_view rest = input.substr(std::min(lineEnd + 1, input.size()));
  if (rest.empty()) return 0;
  const bool everyPair = rest.front() & 1;
  rest.remove_prefix(1);
  ColourSet set;
  for (int i = 0; i < kColourCount * 3; ++i) {
    const auto byte =
        rest.empty() ? std::uint8_t{0x80} : static_cast<std::uint8_t>(rest[i % rest.size()]);
    std::uint8_t *component[] = {&set.colours[i / 3].red, &set.colours[i / 3].green,
                                 &set.colours[i / 3].blue};
    *component[i % 3] = byte;
  }
  const std::vector<ColourPairIndices> judged = everyPair ? EveryPair() : HostPairs();
  const ContrastReport before = JudgeContrast(set, judged, *threshold);
  const FixResult fixed = FixContrast(set, judged, *threshold);
  const ContrastReport after = JudgeContrast(fixed.colours, judged, *threshold);
  Require(after.Failing().size() == fixed.remaining.size());
  std::array<bool, kColourCount> inFailingPair{};
  for (const PairContrast &pair : before.Failing())
    inFailingPair[pair.pair.foreground] = inFailingPair[pair.pair.background] = true;
  for (int i = 0; i < kColourCount; ++i)
    if (!inFailingPair[i]) Require(fixed.colours.colours[i] == set.colours[i]);
  for (const ColourPairIndices &pair : judged)
    if (before.At(pair.foreground, pair.background).passes)
      Require(after.At(pair.foreground, pair.background).passes);
  return 0;
}
