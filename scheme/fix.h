// The smallest change to a colour set that brings every judged pair to a minimum contrast:
// colours move in lightness only (OKLCH lightness, hue kept, chroma kept unless the sRGB gamut
// needs less), and a colour that takes part in no failing pair stays exactly as it is.
#pragma once

#include <span>
#include <vector>

#include "scheme/contrast.h"

namespace zoreva {

struct ColourChange {
  int index = 0;  // host index
  Rgb before, after;
  double deltaE = 0;  // OKLab distance
};

struct FixResult {
  ColourSet colours;
  std::vector<ColourChange> changes;    // host order
  std::vector<PairContrast> remaining;  // judged pairs still below the threshold, worst first
  double totalDeltaE = 0;
};

FixResult FixContrast(const ColourSet &set, std::span<const ColourPairIndices> judged,
                      double threshold);

// The 8-bit colours a colour reaches by lightness moves alone, from black to white, darkest
// first; the colour itself among them.
std::vector<Rgb> LightnessLine(Rgb colour);

// The obvious fix, for comparison: each pair that fails in `set`, in turn, raises its
// foreground's lightness along its lightness line until the pair passes (or the line ends).
ColourSet NaiveLightnessFix(const ColourSet &set, std::span<const ColourPairIndices> judged,
                            double threshold);

// The changes from one set to another, with their ΔE.
std::vector<ColourChange> ChangesBetween(const ColourSet &before, const ColourSet &after);

}  // namespace zoreva
