// The smallest change to a colour set that brings every judged pair to its minimum contrast
// while the set stays itself. Colours move in lightness only (OKLCH lightness, hue kept,
// chroma kept unless the sRGB gamut needs less), and only colours that take part in a failing
// pair move at all. Pairs that passed keep passing; colours that could be told apart (OKLab
// distance at least kJustNoticeable) stay that far apart; each colour keeps its lightness
// order with its bright partner (0..7 with 8..15); no colour moves farther than maxChange.
// The result is the optimum of these rules over the candidates on each colour's lightness
// line: the least total shortfall of the judged pairs, then the least total ΔE.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "scheme/contrast.h"
#include "scheme/contrast_search.h"
#include "scheme/lightness_line.h"

namespace zoreva {

// How far one colour may move by default, as OKLab ΔE. In published schemes a colour's
// bright partner, the same named colour made lighter, lies a median 0.14 from it and within
// 0.22 in nine cases of ten: a move of that size leaves a colour recognisably itself.
inline constexpr double kDefaultMaxChange = 0.22;

struct FixRules {
  ContrastRule contrast;
  double maxChange = kDefaultMaxChange;
  int lightnessSteps = kLightnessSteps;
  // Candidate comparisons the search may spend before it settles for the best set found.
  long searchBudget = kDefaultSearchBudget;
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
  FixOutcome outcome = FixOutcome::kFullFix;
};

FixResult FixContrast(const ColourSet &set, std::span<const JudgedPair> judged,
                      const FixRules &rules);

// The least --max-change, in hundredths, above the rules' own that allows a full fix, with
// the total ΔE of that fix; none when even 1 does not (or the search cannot tell).
struct FullFixLimit {
  double maxChange = 0, totalDeltaE = 0;
};
std::optional<FullFixLimit> MaxChangeForFullFix(const ColourSet &set,
                                                std::span<const JudgedPair> judged,
                                                const FixRules &rules);

// The search problem of the fix: the colours of failing pairs on their lightness lines within
// the rules' limit, the others as they are, the passing pairs kept, colours that could be told
// apart kept apart, each colour's order of lightness with its bright partner kept.
ContrastSearchProblem FixProblem(const ColourSet &set, std::span<const JudgedPair> judged,
                                 const FixRules &rules);

// A --max-change value as the user writes it: a plain decimal OKLab distance from 0 to 1.
Result<double> ParseMaxChange(std::string_view text, std::string_view source);

// The changes from one set to another, with their ΔE.
std::vector<ColourChange> ChangesBetween(const ColourSet &before, const ColourSet &after);

}  // namespace zoreva
