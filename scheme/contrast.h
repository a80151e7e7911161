// How readable one colour is on another: the WCAG 2 contrast ratio (1..21, from relative
// luminance) and the APCA lightness contrast Lc (constants of APCA-W3 0.0.98G-4g: positive
// for dark text on a light background, negative for light text on a dark one), and the
// judgement of a whole set's foreground/background pairs against a minimum ratio.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "scheme/colour_set.h"

namespace zoreva {

// WCAG 2 relative luminance, 0 (black) .. 1 (white).
double RelativeLuminance(Rgb colour);
// (lighter + 0.05) / (darker + 0.05): the same either way round.
double ContrastRatioOfLuminances(double one, double other);
double ContrastRatio(Rgb one, Rgb other);
// APCA Lc of text on a background, about -108 .. 106; the order matters.
double ApcaContrast(Rgb text, Rgb background);

constexpr double kDefaultMinimumContrast = 4.5;  // WCAG AA for body text
constexpr double kLowestMinimumContrast = 1, kHighestMinimumContrast = 21;
// A threshold as the user writes it: a plain decimal number within 1..21.
Result<double> ParseMinimumContrast(std::string_view text, std::string_view source);

// A foreground and a background, as host indices 0..15.
struct ColourPairIndices {
  int foreground = 0, background = 0;
  auto operator<=>(const ColourPairIndices &) const = default;
};

struct PairContrast {
  ColourPairIndices pair;
  double wcag = 1, apca = 0;
  bool judged = false;  // the pair counts for the verdict
  bool passes = false;  // wcag meets the threshold (judged or not)
};

constexpr int kPairCount = kColourCount * kColourCount;

struct ContrastReport {
  double threshold = kDefaultMinimumContrast;
  // Every pair in host order: foreground 0 on backgrounds 0..15, then foreground 1, ...
  std::array<PairContrast, kPairCount> pairs{};

  const PairContrast &At(int foreground, int background) const {
    return pairs[foreground * kColourCount + background];
  }
  // The judged pairs below the threshold, the lowest ratio first.
  std::vector<PairContrast> Failing() const;
};

ContrastReport JudgeContrast(const ColourSet &set, std::span<const ColourPairIndices> judged,
                             double threshold);
// All 256 pairs, for judging every pair.
std::vector<ColourPairIndices> EveryPair();

}  // namespace zoreva
