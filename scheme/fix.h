// The smallest change to a colour set that brings every judged pair to its minimum contrast
// while the set stays itself. Colours move in lightness only (OKLCH lightness, hue kept,
// chroma kept unless the sRGB gamut needs less), and only colours that take part in a failing
// pair move at all. Pairs that passed keep passing; colours that could be told apart (OKLab
// distance at least kJustNoticeable) stay that far apart; each colour keeps its lightness
// order with its bright partner (0..7 with 8..15); no colour moves farther than maxChange.
// The result is the optimum of these rules over the candidates on each colour's lightness
// line: the least total shortfall of the judged pairs, then the least total ΔE.
#pragma once

#include <span>
#include <vector>

#include "scheme/contrast.h"

namespace zoreva {

// The OKLab distance below which two colours look the same.
inline constexpr double kJustNoticeable = 0.02;
// How far one colour may move by default, as OKLab ΔE. In published schemes a colour's
// bright partner, the same named colour made lighter, lies a median 0.14 from it and within
// 0.22 in nine cases of ten: a move of that size leaves a colour recognisably itself.
inline constexpr double kDefaultMaxChange = 0.22;
// Lightness steps from black to white on each colour's line.
inline constexpr int kLightnessSteps = 800;

struct FixRules {
  ContrastRule contrast;
  double maxChange = kDefaultMaxChange;
  int lightnessSteps = kLightnessSteps;
  // Candidate comparisons the search may spend before it settles for the best set found.
  long searchBudget = 25'000'000;
};

struct ColourChange {
  int index = 0;  // host index
  Rgb before, after;
  double deltaE = 0;  // OKLab distance
};

struct FixResult {
  ColourSet colours;
  std::vector<ColourChange> changes;    // host order
  std::vector<PairContrast> remaining;  // judged pairs still below their threshold, worst first
  double totalDeltaE = 0, totalShortfall = 0;
  // The search went through every candidate: no set under the rules is better. False when
  // the budget ran out first (many judged pairs); the set is then the best one found.
  bool proven = true;
  // The search for a full fix went through every candidate: when pairs remain, no set under
  // the rules meets every pair, even where the least shortfall is not proven.
  bool fullFixRuledOut = false;
};

FixResult FixContrast(const ColourSet &set, std::span<const JudgedPair> judged,
                      const FixRules &rules);

// A --max-change value as the user writes it: a plain decimal OKLab distance from 0 to 1.
Result<double> ParseMaxChange(std::string_view text, std::string_view source);

// The 8-bit colours a colour reaches by lightness moves alone, from black to white, darkest
// first; the colour itself among them.
std::vector<Rgb> LightnessLine(Rgb colour, int steps = kLightnessSteps);

// The changes from one set to another, with their ΔE.
std::vector<ColourChange> ChangesBetween(const ColourSet &before, const ColourSet &after);

}  // namespace zoreva
