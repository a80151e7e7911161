#include "scheme/fix.h"

#include <algorithm>
#include <cmath>

#include "scheme/oklab.h"

namespace zoreva {

// How the fix searches.
//
// Each colour in a failing pair is a variable; its values are the 8-bit colours on its
// lightness line (OKLCH lightness from 0 to 1 in fine steps, the original hue, the original
// chroma or the most the gamut allows at that lightness, rounded to 8 bits), each with its
// cost, the OKLab distance from the original colour, and its WCAG luminance. Every other
// colour is a constant.
//
// The objective is lexicographic: first the total shortfall of the judged pairs below the
// threshold (threshold minus ratio, summed), then the total ΔE. Pairs that already passed are
// hard constraints: no step may take one below the threshold, so the result is never worse
// than the input on them, and when the threshold cannot be met the best set found still keeps
// them.
//
// The search is a local descent with exact moves over the candidate lists: a move of one
// colour tries every value on its line against the current values of its partners (an exact
// minimisation of that colour's pairs); a joint move of two colours in one pair tries every
// combination on a coarser grid of both lines, which frees the descent from the state where
// either colour alone cannot move without breaking a pair but both together can. Moves repeat
// until none improves; a work budget bounds the joint moves when very many pairs are judged
// (all 256), where the descent is a best effort anyway. The descent starts from three points:
// the input; a set that keeps the input's order of luminance within every pair and spreads
// the colours apart until each pair has its ratio (see OrderKeepingStart); and the naive fix
// (each failing foreground raised until its pair passes) when that keeps every passing pair.
// The best end wins, so the fix is never larger than the naive one whenever that one is a
// valid fix.

namespace {

constexpr int kLightnessSteps = 800;
constexpr int kChromaSearchSteps = 18;
// Values per colour in a joint move: finer when few pairs are judged, coarser for many.
constexpr int kJointGrid = 24, kJointGridForManyPairs = 12, kManyPairs = 40;
constexpr int kMostRounds = 64;
// Pair evaluations that joint moves may spend in one descent; it bounds the time of a fix
// that judges all 256 pairs, where no set can satisfy them all.
constexpr long kJointWorkBudget = 2'000'000;
constexpr double kTiny = 1e-12;

struct Candidate {
  Rgb colour;
  double luminance = 0, cost = 0;
};

struct Score {
  double shortfall = 0, cost = 0;
  bool feasible = true;
  bool operator<(const Score &other) const {
    if (feasible != other.feasible) return feasible;
    if (std::fabs(shortfall - other.shortfall) > 1e-9) return shortfall < other.shortfall;
    return cost < other.cost - kTiny;
  }
};

// The colour at a lightness on the line through `origin`: its hue, its chroma or, where the
// gamut ends sooner, the most chroma the gamut holds there.
struct HueLine {
  double chroma, cosine, sine;
  Oklab At(double lightness, double chroma) const {
    return {lightness, chroma * cosine, chroma * sine};
  }
};

std::optional<Rgb> OnLine(const HueLine &line, double lightness) {
  if (auto exact = RgbOf(line.At(lightness, line.chroma))) return exact;
  double inside = 0, outside = line.chroma;
  for (int step = 0; step < kChromaSearchSteps; ++step) {
    const double middle = (inside + outside) / 2;
    (InSrgbGamut(LinearOfOklab(line.At(lightness, middle))) ? inside : outside) = middle;
  }
  return RgbOf(line.At(lightness, inside));
}

struct Problem {
  double threshold = 0;
  std::vector<std::vector<Candidate>> candidates;  // per host index; one for a constant
  std::vector<ColourPairIndices> pairs;            // judged, two different colours
  std::vector<bool> hard;                          // the pair passed at the start
  std::vector<std::vector<int>> pairsOf;           // pair numbers per colour
};

struct Descent {
  const Problem &problem;
  std::array<int, kColourCount> choice{};
  long jointWork = 0;

  const Candidate &Current(int colour) const { return problem.candidates[colour][choice[colour]]; }
  double Ratio(int pair) const {
    const ColourPairIndices &p = problem.pairs[pair];
    const double one = Current(p.foreground).luminance, other = Current(p.background).luminance;
    return one > other ? (one + 0.05) / (other + 0.05) : (other + 0.05) / (one + 0.05);
  }
  void AddPair(int pair, Score &score) const {
    const double ratio = Ratio(pair);
    if (ratio >= problem.threshold) return;
    if (problem.hard[pair]) score.feasible = false;
    score.shortfall += problem.threshold - ratio;
  }
  // The part of the score that depends on one colour, or on two.
  Score Local(int colour) const {
    Score score;
    score.cost = Current(colour).cost;
    for (int pair : problem.pairsOf[colour]) AddPair(pair, score);
    return score;
  }
  Score Local(int one, int other) const {
    Score score = Local(one);
    score.cost += Current(other).cost;
    for (int pair : problem.pairsOf[other]) {
      const ColourPairIndices &p = problem.pairs[pair];
      if (p.foreground != one && p.background != one) AddPair(pair, score);
    }
    return score;
  }
  Score Total() const {
    Score score;
    for (int colour = 0; colour < kColourCount; ++colour) score.cost += Current(colour).cost;
    for (int pair = 0; pair < static_cast<int>(problem.pairs.size()); ++pair) AddPair(pair, score);
    return score;
  }

  bool MoveOne(int colour) {
    const int count = static_cast<int>(problem.candidates[colour].size());
    if (count < 2) return false;
    const int start = choice[colour];
    int best = start;
    Score bestScore = Local(colour);
    for (int value = 0; value < count; ++value) {
      choice[colour] = value;
      if (const Score score = Local(colour); score < bestScore) {
        bestScore = score;
        best = value;
      }
    }
    choice[colour] = best;
    return best != start;
  }

  // Every grid-th value of a line, with the ends and the current value.
  static std::vector<int> Grid(int count, int stride, int current) {
    std::vector<int> values{current, count - 1};
    for (int value = 0; value < count; value += stride) values.push_back(value);
    return values;
  }
  // The values within `radius` of a value.
  static std::vector<int> Around(int count, int centre, int radius) {
    std::vector<int> values;
    for (int value = std::max(0, centre - radius); value <= std::min(count - 1, centre + radius);
         ++value)
      values.push_back(value);
    return values;
  }

  // Tries the combinations; keeps the best one, the current one unless it is beaten.
  void TryTwo(int one, int other, const std::vector<int> &oneValues,
              const std::vector<int> &otherValues, std::pair<int, int> &best, Score &bestScore) {
    jointWork += static_cast<long>(oneValues.size() * otherValues.size()) *
                 static_cast<long>(problem.pairsOf[one].size() + problem.pairsOf[other].size());
    for (int a : oneValues)
      for (int b : otherValues) {
        choice[one] = a;
        choice[other] = b;
        if (const Score score = Local(one, other); score < bestScore) {
          bestScore = score;
          best = {a, b};
        }
      }
    choice[one] = best.first;
    choice[other] = best.second;
  }

  // Both colours of a pair at once: a coarse grid over both lines, then every combination
  // near the best one found, since the values that satisfy every pair can lie in a narrow
  // band of luminance.
  bool MoveTwo(int one, int other) {
    const int oneCount = static_cast<int>(problem.candidates[one].size());
    const int otherCount = static_cast<int>(problem.candidates[other].size());
    if (oneCount < 2 || otherCount < 2) return false;
    const int grid =
        static_cast<int>(problem.pairs.size()) > kManyPairs ? kJointGridForManyPairs : kJointGrid;
    const int oneStride = std::max(1, oneCount / grid),
              otherStride = std::max(1, otherCount / grid);
    const std::pair<int, int> start{choice[one], choice[other]};
    std::pair<int, int> best = start;
    Score bestScore = Local(one, other);
    TryTwo(one, other, Grid(oneCount, oneStride, start.first),
           Grid(otherCount, otherStride, start.second), best, bestScore);
    TryTwo(one, other, Around(oneCount, best.first, oneStride),
           Around(otherCount, best.second, otherStride), best, bestScore);
    return best != start;
  }

  void Run() {
    for (int round = 0; round < kMostRounds; ++round) {
      bool moved = false;
      for (int colour = 0; colour < kColourCount; ++colour) moved |= MoveOne(colour);
      if (moved) continue;
      for (const ColourPairIndices &pair : problem.pairs)
        if (jointWork < kJointWorkBudget) moved |= MoveTwo(pair.foreground, pair.background);
      if (!moved) return;
    }
  }
};

std::vector<Candidate> CandidatesOf(Rgb original) {
  std::vector<Candidate> candidates;
  for (Rgb colour : LightnessLine(original))
    candidates.push_back({colour, RelativeLuminance(colour), OklabDistance(original, colour)});
  return candidates;
}

int IndexOf(const std::vector<Candidate> &candidates, Rgb colour) {
  for (int i = 0; i < static_cast<int>(candidates.size()); ++i)
    if (candidates[i].colour == colour) return i;
  return 0;
}

// A start that keeps the input's order of luminance within every judged pair (the lighter
// colour stays the lighter one) and spreads the colours apart until every pair has its
// ratio: in u = log(luminance + 0.05) each pair asks u(lighter) - u(darker) >= log(threshold),
// and each violated pair pushes its movable ends apart by what it lacks, within black and
// white, until none lacks anything (or the rounds run out). Then each colour takes the value
// on its line nearest to its u. The descent alone can settle with the order of a pair
// reversed (text made lighter than a background that had to grow lighter still); this start
// does not.
std::array<int, kColourCount> OrderKeepingStart(const Problem &problem,
                                                const std::array<int, kColourCount> &input) {
  constexpr int kRounds = 4000;
  constexpr double kRoundingMargin = 0.004;  // room for the rounding to 8 bits
  const double gap = std::log(problem.threshold) + kRoundingMargin;
  const double darkest = std::log(0.05), lightest = std::log(1.05);
  std::array<double, kColourCount> u{};
  std::array<bool, kColourCount> movable{};
  for (int i = 0; i < kColourCount; ++i) {
    u[i] = std::log(problem.candidates[i][input[i]].luminance + 0.05);
    movable[i] = problem.candidates[i].size() > 1;
  }
  struct Order {
    int lighter, darker;
  };
  std::vector<Order> orders;
  for (const ColourPairIndices &pair : problem.pairs) {
    const double f = u[pair.foreground], b = u[pair.background];
    // Equal colours: text on a dark background goes lighter, on a light one darker.
    const bool foregroundLighter = f != b ? f > b : b < std::log(0.18 + 0.05);
    orders.push_back(foregroundLighter ? Order{pair.foreground, pair.background}
                                       : Order{pair.background, pair.foreground});
  }
  for (int round = 0; round < kRounds; ++round) {
    double lacking = 0;
    for (const Order &order : orders) {
      const double lack = gap - (u[order.lighter] - u[order.darker]);
      if (lack <= 0) continue;
      lacking = std::max(lacking, lack);
      const int movers = movable[order.lighter] + movable[order.darker];
      if (movers == 0) continue;
      if (movable[order.lighter])
        u[order.lighter] = std::min(lightest, u[order.lighter] + lack / movers);
      if (movable[order.darker])
        u[order.darker] = std::max(darkest, u[order.darker] - lack / movers);
    }
    if (lacking < 1e-9) break;
  }
  std::array<int, kColourCount> choice = input;
  for (int i = 0; i < kColourCount; ++i) {
    if (!movable[i]) continue;
    const std::vector<Candidate> &line = problem.candidates[i];
    double nearest = INFINITY;
    for (int value = 0; value < static_cast<int>(line.size()); ++value) {
      const double distance = std::fabs(std::log(line[value].luminance + 0.05) - u[i]);
      if (distance < nearest) {
        nearest = distance;
        choice[i] = value;
      }
    }
  }
  return choice;
}

bool Fails(const ColourSet &set, const ColourPairIndices &pair, double threshold) {
  return ContrastRatio(set.colours[pair.foreground], set.colours[pair.background]) < threshold;
}

}  // namespace

std::vector<Rgb> LightnessLine(Rgb colour) {
  const Oklch origin = ToOklch(OklabOf(colour));
  const HueLine hue{origin.chroma, std::cos(origin.hue), std::sin(origin.hue)};
  std::vector<std::pair<double, Rgb>> line{{origin.lightness, colour}};
  for (int step = 0; step <= kLightnessSteps; ++step)
    if (auto reached = OnLine(hue, static_cast<double>(step) / kLightnessSteps))
      line.push_back({OklabOf(*reached).lightness, *reached});
  std::sort(line.begin(), line.end());  // the same colour has the same lightness: neighbours
  line.erase(std::unique(line.begin(), line.end()), line.end());
  std::vector<Rgb> colours;
  for (const auto &[lightness, reached] : line) colours.push_back(reached);
  return colours;
}

ColourSet NaiveLightnessFix(const ColourSet &set, std::span<const ColourPairIndices> judged,
                            double threshold) {
  std::vector<ColourPairIndices> failing;
  for (const ColourPairIndices &pair : judged)
    if (pair.foreground != pair.background && Fails(set, pair, threshold)) failing.push_back(pair);
  ColourSet fixed = set;
  std::array<std::vector<Rgb>, kColourCount> lines;
  for (const ColourPairIndices &pair : failing) {
    if (!Fails(fixed, pair, threshold)) continue;
    std::vector<Rgb> &line = lines[pair.foreground];
    if (line.empty()) line = LightnessLine(set.colours[pair.foreground]);
    const double from = OklabOf(fixed.colours[pair.foreground]).lightness;
    for (Rgb colour : line) {
      if (OklabOf(colour).lightness < from) continue;
      fixed.colours[pair.foreground] = colour;
      if (!Fails(fixed, pair, threshold)) break;
    }
  }
  return fixed;
}

std::vector<ColourChange> ChangesBetween(const ColourSet &before, const ColourSet &after) {
  std::vector<ColourChange> changes;
  for (int i = 0; i < kColourCount; ++i)
    if (before.colours[i] != after.colours[i])
      changes.push_back({i, before.colours[i], after.colours[i],
                         OklabDistance(before.colours[i], after.colours[i])});
  return changes;
}

FixResult FixContrast(const ColourSet &set, std::span<const ColourPairIndices> judged,
                      double threshold) {
  Problem problem;
  problem.threshold = threshold;
  problem.pairsOf.resize(kColourCount);
  std::array<bool, kColourCount> movable{};
  for (const ColourPairIndices &pair : judged) {
    if (pair.foreground == pair.background) continue;
    if (std::find(problem.pairs.begin(), problem.pairs.end(), pair) != problem.pairs.end())
      continue;
    const bool fails = Fails(set, pair, threshold);
    if (fails) movable[pair.foreground] = movable[pair.background] = true;
    problem.pairsOf[pair.foreground].push_back(static_cast<int>(problem.pairs.size()));
    problem.pairsOf[pair.background].push_back(static_cast<int>(problem.pairs.size()));
    problem.pairs.push_back(pair);
    problem.hard.push_back(!fails);
  }
  for (int i = 0; i < kColourCount; ++i)
    problem.candidates.push_back(
        movable[i]
            ? CandidatesOf(set.colours[i])
            : std::vector<Candidate>{{set.colours[i], RelativeLuminance(set.colours[i]), 0}});

  std::vector<Descent> ends;
  Descent fromInput{problem};
  for (int i = 0; i < kColourCount; ++i)
    fromInput.choice[i] = IndexOf(problem.candidates[i], set.colours[i]);
  Descent fromNaive = fromInput;
  const ColourSet naive = NaiveLightnessFix(set, judged, threshold);
  for (int i = 0; i < kColourCount; ++i)
    fromNaive.choice[i] = IndexOf(problem.candidates[i], naive.colours[i]);
  Descent fromOrder = fromInput;
  fromOrder.choice = OrderKeepingStart(problem, fromInput.choice);
  fromInput.Run();
  ends.push_back(fromInput);
  fromOrder.Run();
  ends.push_back(fromOrder);
  if (fromNaive.Total().feasible) {
    fromNaive.Run();
    ends.push_back(fromNaive);
  }
  const Descent &best =
      *std::min_element(ends.begin(), ends.end(),
                        [](const Descent &a, const Descent &b) { return a.Total() < b.Total(); });

  FixResult result;
  for (int i = 0; i < kColourCount; ++i) result.colours.colours[i] = best.Current(i).colour;
  result.changes = ChangesBetween(set, result.colours);
  for (const ColourChange &change : result.changes) result.totalDeltaE += change.deltaE;
  result.remaining = JudgeContrast(result.colours, judged, threshold).Failing();
  return result;
}

}  // namespace zoreva
