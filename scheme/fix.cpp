#include "scheme/fix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "scheme/oklab.h"

namespace zoreva {

// How the fix searches.
//
// Each colour in a failing pair is a variable; its values are the 8-bit colours on its
// lightness line (OKLCH lightness from 0 to 1 in fine steps, the original hue, the original
// chroma or the most the gamut allows at that lightness, rounded to 8 bits) within maxChange
// of it, each with its cost (the OKLab distance from the original) and its luminance in the
// rule's method. Every other colour is a constant.
//
// The rules between two colours are binary constraints: a judged pair that passed must pass
// (and, while a full fix is sought, every judged pair must pass), two distinguishable colours
// must stay kJustNoticeable apart, a colour and its bright partner keep their order of
// lightness. The objective is lexicographic: the total shortfall of the judged pairs (each
// threshold minus the measured contrast, where short), then the total ΔE.
//
// The search is a depth-first branch and bound. It assigns the colour with the fewest values
// left first, tries its values cheapest first (or, when pairs must stay short, least short
// first), and after each assignment removes from every unassigned colour the values that
// break a constraint with it (forward checking); a colour left without values ends the
// branch. A branch also ends when its lower bound is no better than the best set found: the
// cost of the assigned colours plus the cheapest value left to each other one, and for the
// shortfall the pairs already decided, for each unassigned colour the least it can add with
// its assigned partners, and for pairs with both ends open the best the ends of their
// luminance ranges allow. It first looks for a full fix (every judged pair a hard
// constraint); only when none exists does it minimise the shortfall, starting from the input,
// which keeps every rule. Both searches are exact; a budget of candidate comparisons bounds
// them when very many pairs are judged (all 256), where the best set found is reported as
// not proven.

namespace {

constexpr int kChromaSearchSteps = 18;
constexpr double kShortfallTie = 1e-9, kCostTie = 1e-12;
constexpr int kCoarseStride = 6;
constexpr long kApcaWorkFactor = 5;

struct Candidate {
  Rgb colour;
  Oklab lab;
  double luminance = 0, cost = 0;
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

double SquaredDistance(const Oklab &one, const Oklab &other) {
  const double l = one.lightness - other.lightness, a = one.a - other.a, b = one.b - other.b;
  return l * l + a * a + b * b;
}

// A rule between two colours. For a pair, `one` is the foreground; for an order, `one` is
// the lighter colour.
struct Constraint {
  enum Kind { kPair, kDistinct, kOrder } kind;
  int one, other;
  double threshold = 0;  // for a pair
  bool soft = false;     // a pair that failed at the start: hard only while seeking a full fix
};

struct Score {
  double shortfall = 0, cost = 0;
  bool operator<(const Score &other) const {
    if (std::fabs(shortfall - other.shortfall) > kShortfallTie) return shortfall < other.shortfall;
    return cost < other.cost - kCostTie;
  }
};

struct Model {
  ContrastRule rule;
  std::array<std::vector<Candidate>, kColourCount> candidates;  // cheapest first
  std::array<bool, kColourCount> movable{};
  std::vector<Constraint> constraints;
  // Per colour: its constraints with the partner in each.
  std::array<std::vector<std::pair<int, int>>, kColourCount> links, softLinks;
  std::array<int, kColourCount> softPairs{};  // judged pairs that failed at the start
  double fixedShortfall = 0;  // of judged pairs of a colour on itself, which nothing changes
};

bool Holds(const Model &model, const Constraint &constraint, const Candidate &one,
           const Candidate &other) {
  switch (constraint.kind) {
    case Constraint::kPair:
      return model.rule.Measure(one.luminance, other.luminance) >= constraint.threshold;
    case Constraint::kDistinct:
      return SquaredDistance(one.lab, other.lab) >= kJustNoticeable * kJustNoticeable;
    case Constraint::kOrder: return one.lab.lightness > other.lab.lightness;
  }
  return false;
}

double PairShortfall(const Model &model, const Constraint &pair, double one, double other) {
  return std::max(0.0, pair.threshold - model.rule.Measure(one, other));
}

struct Search {
  const Model &model;
  bool seekingFullFix;
  long budget;
  long work = 0;
  bool outOfBudget = false;

  // What is left to each colour on one level of the search: its values (cheapest first), the
  // ranges of their luminance and lightness, and per value (by candidate number) the
  // shortfall of its soft pairs with colours already assigned.
  struct Level {
    std::array<std::vector<int>, kColourCount> alive;
    std::array<double, kColourCount> lowest{}, highest{}, darkest{}, lightest{};
    std::array<std::vector<double>, kColourCount> settled;
  };
  std::vector<Level> levels;
  std::array<int, kColourCount> value{};
  std::array<bool, kColourCount> assigned{};
  std::array<int, kColourCount> best{};
  Score bestScore{INFINITY, INFINITY}, rootBound;
  bool found = false;
  // Per colour: what each of its alive values adds to the shortfall bound (see Tighten).
  std::array<std::vector<double>, kColourCount> adds;

  // Every stride-th value (cheapest first) is tried: 1 for the whole line.
  int stride = 1;

  Search(const Model &model, bool seekingFullFix, long budget)
      : model(model), seekingFullFix(seekingFullFix), budget(budget) {}

  bool Hard(const Constraint &constraint) const { return seekingFullFix || !constraint.soft; }
  const Candidate &CandidateOf(int colour, int number) const {
    return model.candidates[colour][number];
  }
  bool Open(int colour) const { return model.movable[colour] && !assigned[colour]; }
  double Measure(const Constraint &pair, int colour, double luminance, double other) const {
    return pair.one == colour ? model.rule.Measure(luminance, other)
                              : model.rule.Measure(other, luminance);
  }

  void Range(Level &level, int colour) const {
    double low = INFINITY, high = -INFINITY, dark = INFINITY, light = -INFINITY;
    for (int number : level.alive[colour]) {
      const Candidate &candidate = CandidateOf(colour, number);
      low = std::min(low, candidate.luminance);
      high = std::max(high, candidate.luminance);
      dark = std::min(dark, candidate.lab.lightness);
      light = std::max(light, candidate.lab.lightness);
    }
    level.lowest[colour] = low;
    level.highest[colour] = high;
    level.darkest[colour] = dark;
    level.lightest[colour] = light;
  }

  // The greatest contrast a value reaches with some value left to an open partner: the
  // contrast with a range of luminance is greatest at one of its ends.
  double BestMeasure(const Constraint &pair, int colour, double luminance, const Level &level,
                     int partner) const {
    return std::max(Measure(pair, colour, luminance, level.lowest[partner]),
                    Measure(pair, colour, luminance, level.highest[partner]));
  }

  // A colour has just been given its value (or is a constant): every open colour keeps the
  // values that its hard constraints with it allow, and learns the shortfall of its soft
  // pairs with it. False when one has no value left.
  bool Settle(Level &level, int by) {
    const Candidate &fixed = CandidateOf(by, value[by]);
    for (const auto &[index, colour] : model.links[by]) {
      if (!Open(colour)) continue;
      const Constraint &constraint = model.constraints[index];
      if (Hard(constraint)) {
        std::vector<int> &alive = level.alive[colour];
        work += static_cast<long>(alive.size());
        std::erase_if(alive, [&](int number) {
          const Candidate &candidate = CandidateOf(colour, number);
          return !(constraint.one == colour ? Holds(model, constraint, candidate, fixed)
                                            : Holds(model, constraint, fixed, candidate));
        });
        if (alive.empty()) return false;
      } else if (constraint.kind == Constraint::kPair) {
        std::vector<double> &settled = level.settled[colour];
        for (int number : level.alive[colour])
          settled[number] +=
              std::max(0.0, constraint.threshold - Measure(constraint, colour,
                                                           CandidateOf(colour, number).luminance,
                                                           fixed.luminance));
        work += static_cast<long>(level.alive[colour].size());
      }
    }
    return true;
  }

  // Who counts a soft pair's shortfall in the bound while both its colours are open: the
  // colour with more soft pairs, where conflicting demands meet.
  bool Owns(const Constraint &pair, int colour) const {
    const int partner = pair.other == colour ? pair.one : pair.other;
    return model.softPairs[colour] > model.softPairs[partner] ||
           (model.softPairs[colour] == model.softPairs[partner] && colour < partner);
  }

  // What a value of an open colour adds to the shortfall: its soft pairs with assigned
  // partners, exactly, and those it owns with open partners, at their best.
  double Adds(int colour, int number, const Level &level) const {
    double shortfall = level.settled[colour][number];
    const double luminance = CandidateOf(colour, number).luminance;
    for (const auto &[index, partner] : model.softLinks[colour]) {
      if (!Open(partner)) continue;
      const Constraint &pair = model.constraints[index];
      if (Owns(pair, colour))
        shortfall +=
            std::max(0.0, pair.threshold - BestMeasure(pair, colour, luminance, level, partner));
    }
    return shortfall;
  }

  // The shortfall of the soft pairs whose colours are both assigned.
  double DecidedShortfall() const {
    double shortfall = model.fixedShortfall;
    for (const Constraint &pair : model.constraints)
      if (pair.kind == Constraint::kPair && pair.soft && !Open(pair.one) && !Open(pair.other))
        shortfall += std::max(
            0.0, pair.threshold -
                     model.rule.Measure(CandidateOf(pair.one, value[pair.one]).luminance,
                                        CandidateOf(pair.other, value[pair.other]).luminance));
    return shortfall;
  }

  // Removes the values that no value left to an open partner supports (for pairs and
  // orders; distinctness waits for the partner's assignment, as it rarely removes a value
  // before), and those with which no set can beat the best one found, until nothing more
  // goes. False when a colour has no value left or the bound cannot beat the best set;
  // `bound` is then the level's lower bound.
  bool Tighten(Level &level, Score &bound) {
    for (int colour = 0; colour < kColourCount; ++colour)
      if (Open(colour)) Range(level, colour);
    const double decided = seekingFullFix ? 0 : DecidedShortfall();
    for (bool changed = true; changed;) {
      changed = false;
      for (int colour = 0; colour < kColourCount; ++colour) {
        if (!Open(colour)) continue;
        std::vector<int> &alive = level.alive[colour];
        const std::size_t before = alive.size();
        for (const auto &[index, partner] : model.links[colour]) {
          const Constraint &constraint = model.constraints[index];
          if (!Open(partner) || !Hard(constraint) || constraint.kind == Constraint::kDistinct)
            continue;
          work += static_cast<long>(alive.size());
          if (constraint.kind == Constraint::kPair) {
            std::erase_if(alive, [&](int number) {
              return BestMeasure(constraint, colour, CandidateOf(colour, number).luminance, level,
                                 partner) < constraint.threshold;
            });
          } else {
            const bool lighter = constraint.one == colour;
            std::erase_if(alive, [&](int number) {
              const double lightness = CandidateOf(colour, number).lab.lightness;
              return lighter ? lightness <= level.darkest[partner]
                             : lightness >= level.lightest[partner];
            });
          }
        }
        if (alive.empty()) return false;
        if (alive.size() != before) {
          Range(level, colour);
          changed = true;
        }
      }
      // The bound: the cost of the assigned colours and the cheapest values left to the
      // others; the decided shortfall and the least each open colour adds.
      bound = {decided, 0};
      std::array<double, kColourCount> leastAdded{};
      for (int colour = 0; colour < kColourCount; ++colour) {
        if (!model.movable[colour]) continue;
        if (!Open(colour)) {
          bound.cost += CandidateOf(colour, value[colour]).cost;
          continue;
        }
        bound.cost += CandidateOf(colour, level.alive[colour].front()).cost;
        if (seekingFullFix) continue;
        std::vector<double> &added = adds[colour];
        added.clear();
        double least = INFINITY;
        for (int number : level.alive[colour]) {
          added.push_back(Adds(colour, number, level));
          least = std::min(least, added.back());
        }
        work += static_cast<long>(level.alive[colour].size());
        leastAdded[colour] = least;
        bound.shortfall += least;
      }
      if (!(bound < bestScore)) return false;
      // A value whose own cost, or own shortfall, takes the bound past the best set goes.
      for (int colour = 0; colour < kColourCount; ++colour) {
        if (!Open(colour)) continue;
        std::vector<int> &alive = level.alive[colour];
        const double cheapest = CandidateOf(colour, alive.front()).cost;
        const std::size_t before = alive.size();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < alive.size(); ++i) {
          Score with = bound;
          with.cost += CandidateOf(colour, alive[i]).cost - cheapest;
          if (!seekingFullFix) with.shortfall += adds[colour][i] - leastAdded[colour];
          if (with < bestScore) alive[kept++] = alive[i];
        }
        alive.resize(kept);
        if (alive.empty()) return false;
        if (kept != before) {
          Range(level, colour);
          changed = true;
        }
      }
    }
    return true;
  }

  // While seeking a full fix, the colour with the fewest values left; while minimising the
  // shortfall, the one in most failing pairs, whose value makes the bound of the others tell.
  int NextColour(const Level &level) const {
    int chosen = -1;
    for (int colour = 0; colour < kColourCount; ++colour) {
      if (!Open(colour)) continue;
      if (chosen < 0) {
        chosen = colour;
      } else if (seekingFullFix || model.softPairs[colour] == model.softPairs[chosen]) {
        if (level.alive[colour].size() < level.alive[chosen].size()) chosen = colour;
      } else if (model.softPairs[colour] > model.softPairs[chosen]) {
        chosen = colour;
      }
    }
    return chosen;
  }

  void Record(const Score &score) {
    bestScore = score;
    found = true;
    for (int colour = 0; colour < kColourCount; ++colour)
      best[colour] = model.movable[colour] ? value[colour] : 0;
  }

  void Descend(int depth) {
    const Level &level = levels[depth];
    const int colour = NextColour(level);
    std::vector<int> order = level.alive[colour];
    if (!seekingFullFix) {  // least short first
      std::vector<std::pair<double, int>> ranked;
      for (int number : order) ranked.push_back({Adds(colour, number, level), number});
      std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.first < b.first - kShortfallTie;
      });
      for (std::size_t i = 0; i < ranked.size(); ++i) order[i] = ranked[i].second;
    }
    for (int number : order) {
      if (work > budget) {
        outOfBudget = true;
        return;
      }
      Level &next = levels[depth + 1];
      next = level;
      value[colour] = number;
      assigned[colour] = true;
      next.alive[colour] = {number};
      Score bound;
      if (Settle(next, colour) && Tighten(next, bound)) {
        if (NextColour(next) < 0) {
          Record(bound);
        } else {
          Descend(depth + 1);
        }
      }
      assigned[colour] = false;
      if (outOfBudget) return;
    }
  }

  // The root level: every colour's values, less those the constants rule out.
  bool Start() {
    levels.assign(kColourCount + 1, Level{});
    Level &root = levels[0];
    for (int colour = 0; colour < kColourCount; ++colour) {
      assigned[colour] = false;
      value[colour] = 0;
      const int count = static_cast<int>(model.candidates[colour].size());
      root.alive[colour].clear();
      for (int number = 0; number < count; number += stride) root.alive[colour].push_back(number);
      root.settled[colour].assign(count, 0);
    }
    for (int constant = 0; constant < kColourCount; ++constant)
      if (!model.movable[constant] && !Settle(root, constant)) return false;
    return Tighten(root, rootBound);
  }

  // The best set: with no colour to move, the input itself when it beats the best so far.
  void Run() {
    if (!Start()) return;
    if (NextColour(levels[0]) >= 0)
      Descend(0);
    else
      Record(rootBound);
  }
};

Model BuildModel(const ColourSet &set, std::span<const JudgedPair> judged, const FixRules &rules) {
  Model model;
  model.rule = rules.contrast;
  const ContrastReport report = JudgeContrast(set, judged, rules.contrast);
  for (const PairContrast &pair : report.pairs) {
    if (!pair.judged) continue;
    if (pair.pair.foreground == pair.pair.background) {
      model.fixedShortfall += pair.Shortfall();
      continue;
    }
    if (!pair.passes)
      model.movable[pair.pair.foreground] = model.movable[pair.pair.background] = true;
    model.constraints.push_back({Constraint::kPair, pair.pair.foreground, pair.pair.background,
                                 pair.threshold, !pair.passes});
  }
  std::array<Oklab, kColourCount> lab;
  for (int i = 0; i < kColourCount; ++i) lab[i] = OklabOf(set.colours[i]);
  for (int one = 0; one < kColourCount; ++one)
    for (int other = one + 1; other < kColourCount; ++other)
      if ((model.movable[one] || model.movable[other]) &&
          SquaredDistance(lab[one], lab[other]) >= kJustNoticeable * kJustNoticeable)
        model.constraints.push_back({Constraint::kDistinct, one, other});
  for (int normal = 0; normal < kColourCount / 2; ++normal) {
    const int bright = normal + kColourCount / 2;
    if (!model.movable[normal] && !model.movable[bright]) continue;
    if (lab[normal].lightness == lab[bright].lightness) continue;
    const bool brightLighter = lab[bright].lightness > lab[normal].lightness;
    model.constraints.push_back(
        {Constraint::kOrder, brightLighter ? bright : normal, brightLighter ? normal : bright});
  }
  for (int index = 0; index < static_cast<int>(model.constraints.size()); ++index) {
    const Constraint &constraint = model.constraints[index];
    model.links[constraint.one].push_back({index, constraint.other});
    model.links[constraint.other].push_back({index, constraint.one});
    if (!constraint.soft) continue;
    ++model.softPairs[constraint.one];
    ++model.softPairs[constraint.other];
    model.softLinks[constraint.one].push_back({index, constraint.other});
    model.softLinks[constraint.other].push_back({index, constraint.one});
  }
  for (int colour = 0; colour < kColourCount; ++colour) {
    const Rgb original = set.colours[colour];
    std::vector<Candidate> &candidates = model.candidates[colour];
    auto add = [&](Rgb reached) {
      candidates.push_back({reached, OklabOf(reached), rules.contrast.LuminanceOf(reached),
                            OklabDistance(original, reached)});
    };
    if (!model.movable[colour]) {
      add(original);
      continue;
    }
    for (Rgb reached : LightnessLine(original, rules.lightnessSteps))
      if (OklabDistance(original, reached) <= rules.maxChange) add(reached);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.cost < b.cost; });
  }
  return model;
}

}  // namespace

Result<double> ParseMaxChange(std::string_view text, std::string_view source) {
  double value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (text.empty() || problem != std::errc() || stop != end || !(value >= 0 && value <= 1))
    return Error{std::string(source), 0,
                 "the largest change \"" + std::string(text) +
                     "\" is not an OKLab distance from 0 to 1, such as 0.22"};
  return value;
}

std::vector<Rgb> LightnessLine(Rgb colour, int steps) {
  const Oklch origin = ToOklch(OklabOf(colour));
  const HueLine hue{origin.chroma, std::cos(origin.hue), std::sin(origin.hue)};
  std::vector<std::pair<double, Rgb>> line{{origin.lightness, colour}};
  for (int step = 0; step <= steps; ++step)
    if (auto reached = OnLine(hue, static_cast<double>(step) / steps))
      line.push_back({OklabOf(*reached).lightness, *reached});
  std::sort(line.begin(), line.end());  // the same colour has the same lightness: neighbours
  line.erase(std::unique(line.begin(), line.end()), line.end());
  std::vector<Rgb> colours;
  for (const auto &[lightness, reached] : line) colours.push_back(reached);
  return colours;
}

std::vector<ColourChange> ChangesBetween(const ColourSet &before, const ColourSet &after) {
  std::vector<ColourChange> changes;
  for (int i = 0; i < kColourCount; ++i)
    if (before.colours[i] != after.colours[i])
      changes.push_back({i, before.colours[i], after.colours[i],
                         OklabDistance(before.colours[i], after.colours[i])});
  return changes;
}

FixResult FixContrast(const ColourSet &set, std::span<const JudgedPair> judged,
                      const FixRules &rules) {
  const Model model = BuildModel(set, judged, rules);
  // A judged pair of a colour on itself never passes: then no full fix exists.
  // APCA's contrast costs several powers where WCAG's costs a division: its budget is
  // counted in the same time.
  const long budget = rules.contrast.method == ContrastMethod::kApca
                          ? rules.searchBudget / kApcaWorkFactor
                          : rules.searchBudget;
  Search full(model, true, budget);
  if (model.fixedShortfall == 0) full.Run();
  bool proven = !full.outOfBudget;
  std::array<int, kColourCount> chosen = full.best;
  if (!full.found) {
    // No full fix: the least shortfall. The input keeps every rule, so the search starts with
    // it as the best set; a search over every few values of each line first finds a good set
    // soon, which lets the search over all values cut far more.
    Search coarse(model, false, std::max(0L, budget - full.work) / 4);
    coarse.stride = kCoarseStride;
    coarse.found = true;
    coarse.bestScore = {model.fixedShortfall, 0};
    for (const Constraint &pair : model.constraints)
      if (pair.kind == Constraint::kPair && pair.soft)
        coarse.bestScore.shortfall +=
            PairShortfall(model, pair, model.candidates[pair.one][0].luminance,
                          model.candidates[pair.other][0].luminance);
    coarse.Run();
    Search least(model, false, std::max(0L, budget - full.work - coarse.work));
    least.found = true;
    least.bestScore = coarse.bestScore;
    least.best = coarse.best;
    least.Run();
    chosen = least.best;
    proven = proven && !least.outOfBudget;
  }

  FixResult result;
  result.proven = proven;
  result.fullFixRuledOut = !full.found && !full.outOfBudget;
  for (int i = 0; i < kColourCount; ++i)
    result.colours.colours[i] = model.candidates[i][chosen[i]].colour;
  result.changes = ChangesBetween(set, result.colours);
  for (const ColourChange &change : result.changes) result.totalDeltaE += change.deltaE;
  const ContrastReport after = JudgeContrast(result.colours, judged, rules.contrast);
  result.remaining = after.Failing();
  for (const PairContrast &pair : result.remaining) result.totalShortfall += pair.Shortfall();
  return result;
}

}  // namespace zoreva
