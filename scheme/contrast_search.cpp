#include "scheme/contrast_search.h"

#include <algorithm>
#include <bit>

// How the search works.
//
// Each colour with more than one value is a variable; every other colour is a constant. The
// rules between two colours are binary constraints, and the objective is lexicographic: the
// total shortfall of the judged pairs, then the total cost.
//
// The search is a depth-first branch and bound. It assigns the colour with the fewest values
// left first (while minimising the shortfall, the one in most failing pairs), tries its values
// best first (cheapest, or least short), and after each assignment removes from every open
// colour the values that break a hard constraint with it (forward checking). Before each
// branching it also removes the values that no value left to an open partner supports (for
// two colours that must stay apart, on the side of it their order asks for, where the partner's
// values crowd together as they do near black and white), and those with which no set can beat
// the best one found. A branch ends when its lower bound is
// no better than the best set: the cost of the assigned colours plus the cheapest value left
// to each other one; for the shortfall, the pairs decided, and for each open colour the least
// it can add with its assigned partners and, for the pairs it owns with open partners, with
// the partner's whole range. Both WCAG's ratio and APCA's Lc are greatest at an end of a
// range of luminance (APCA's is monotonic on each side of the other colour's luminance), so
// the bound holds for either method.
//
// That bound lets a partner suit each pair on its own. A second one makes it pay: the open
// colours joined by soft pairs form a graph, and over a spanning forest of it (taken breadth
// first from the colours in most pairs, the hubs where the judged pairs meet) each colour's
// term for a value is its shortfall with the assigned colours plus, per child, the least the
// child's own term and their pair add with it. The judged pairs meet at a few hubs: once
// those are assigned, what is left is nearly a forest and the bound nearly exact. A level
// ends when either bound reaches the best set, and the roots' values whose terms take the
// forest's bound past it go.
//
// A third bound sees the cycles the forest drops (contrast_search_graph_bound.cpp): each open
// colour of the judged pairs, and each that keeps an order with one, has its values left in a
// few luminance buckets; a pair's term for two buckets is its least shortfall over them (at
// the corner where the two are farthest apart), infinite where a hard rule between them cannot
// hold; the least sum over all buckets comes from eliminating one colour at a time
// (min_plus_elimination.h). While minimising the shortfall, once a set is found, the search
// splits the range of the colour where that least sum gains most from a bucket's width in two
// halves by luminance, the half of the least sum first, and assigns values only once no split
// gains; as ranges narrow the buckets shrink towards single values and the bound towards the
// exact least shortfall of the pairs.
//
// It first looks for a full fix (every judged pair a hard constraint). There it decides, before
// the values of a judged pair's two colours, which of them is the lighter: in a given order a
// pair's contrast only grows as the two move apart, so the partner's end on the other side
// supports a value exactly, and far fewer values survive than the two ends of a range leave.
// Only when no full fix exists does it minimise the shortfall. Its first set comes from the
// same search for a full fix with every judged pair's threshold lowered by a small share (5 %,
// then 10 %, then 20 %, each with a sixteenth of the budget, up to the first set found), then
// from a coarse pass over every few values and each colour's darkest and lightest (where a
// shortfall is least); moving one colour at a time over all its values polishes it, and the
// search over all values starts from it. No pair of a set better than the best one can fall
// shorter than the best set's whole shortfall, so while it is small every judged pair is
// nearly a hard rule: the rules prune with it, and the pairs' orders are decided as in the
// search for a full fix. The full-fix search may spend half the budget, so that a
// search that cannot rule a full fix out still leaves the rest for the least shortfall.
// Before and after the search over all values, a full-fix search with every threshold lowered
// by the best set's whole shortfall that finds no set proves the best set least: every other
// set has one pair alone as short.

namespace zoreva {

namespace {

constexpr double kShortfallTie = 1e-9, kCostTie = 1e-12;
constexpr int kCoarseStride = 6;
// The shares of their thresholds by which the judged pairs are lowered in turn in the search
// for a first set, and the share of the budget each such search may spend.
constexpr double kRelaxedShares[] = {0.05, 0.1, 0.2};
constexpr long kRelaxedBudgetShare = 16;
// The share of the budget the search that rules out sets less short than the best may spend.
constexpr long kRuleOutBudgetShare = 16;

double SquaredDistance(const Oklab &one, const Oklab &other) {
  const double l = one.lightness - other.lightness, a = one.a - other.a, b = one.b - other.b;
  return l * l + a * a + b * b;
}

}  // namespace

bool ContrastSearch::Score::operator<(const Score &other) const {
  if (std::fabs(shortfall - other.shortfall) > kShortfallTie) return shortfall < other.shortfall;
  return cost < other.cost - kCostTie;
}

ContrastSearch::ContrastSearch(const ContrastSearchProblem &problem)
    : rule_(problem.rule),
      totalBudget_(problem.budget),
      cheapestKeepsRules_(problem.cheapestKeepsRules),
      fullFixOnly_(problem.fullFixOnly),
      firstOnly_(problem.fullFixOnly) {
  BuildCandidates(problem);
  BuildConstraints(problem);
}

void ContrastSearch::BuildCandidates(const ContrastSearchProblem &problem) {
  for (int colour = 0; colour < kColourCount; ++colour) {
    const std::vector<SearchCandidate> &given = problem.candidates[colour];
    std::vector<int> order(given.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return given[a].cost < given[b].cost; });
    for (int number : order)
      candidates_[colour].push_back({given[number].colour, OklabOf(given[number].colour),
                                     rule_.TermsOf(given[number].colour), given[number].cost});
    std::vector<int> byLuminance(candidates_[colour].size());
    for (std::size_t i = 0; i < byLuminance.size(); ++i) byLuminance[i] = static_cast<int>(i);
    std::stable_sort(byLuminance.begin(), byLuminance.end(), [&](int a, int b) {
      return candidates_[colour][a].luminance.y < candidates_[colour][b].luminance.y;
    });
    for (std::size_t rank = 0; rank < byLuminance.size(); ++rank)
      candidates_[colour][byLuminance[rank]].rank = static_cast<int>(rank);
    given_[colour] = std::move(order);
    movable_[colour] = candidates_[colour].size() > 1;
  }
}

void ContrastSearch::BuildConstraints(const ContrastSearchProblem &problem) {
  std::vector<JudgedPair> judged = problem.judged;
  const ColourSet none;
  const ContrastReport kinds = JudgeContrast(none, judged, rule_);  // one kind per pair
  for (const PairContrast &pair : kinds.pairs) {
    if (!pair.judged) continue;
    const bool keep =
        std::find(problem.keep.begin(), problem.keep.end(), pair.pair) != problem.keep.end();
    const int fg = pair.pair.foreground, bg = pair.pair.background;
    if (fg == bg) {
      fixedShortfall_ += pair.threshold -
                         rule_.Measure(candidates_[fg][0].luminance, candidates_[fg][0].luminance);
      continue;
    }
    if (!keep && !movable_[fg] && !movable_[bg]) {  // neither can move: as fixed as the above
      fixedShortfall_ +=
          std::max(0.0, pair.threshold - rule_.Measure(candidates_[fg][0].luminance,
                                                       candidates_[bg][0].luminance));
      continue;
    }
    constraints_.push_back({Constraint::kPair, fg, bg, pair.threshold, !keep});
  }
  for (const auto &[one, other] : problem.apart)
    constraints_.push_back({Constraint::kApart, one, other});
  for (const auto &[lighter, darker] : problem.lighter)
    constraints_.push_back({Constraint::kOrder, lighter, darker});
  for (int index = 0; index < static_cast<int>(constraints_.size()); ++index) {
    const Constraint &constraint = constraints_[index];
    if (!movable_[constraint.one] && !movable_[constraint.other] && !constraint.soft) continue;
    links_[constraint.one].push_back({index, constraint.other});
    links_[constraint.other].push_back({index, constraint.one});
    if (!constraint.soft) continue;
    ++softPairs_[constraint.one];
    ++softPairs_[constraint.other];
    softLinks_[constraint.one].push_back({index, constraint.other});
    softLinks_[constraint.other].push_back({index, constraint.one});
    const int low = std::min(constraint.one, constraint.other),
              high = std::max(constraint.one, constraint.other);
    const auto edge = std::find_if(edges_.begin(), edges_.end(), [&](const Edge &each) {
      return each.one == low && each.other == high;
    });
    if (edge != edges_.end()) {
      edge->pairs[1] = index;
      continue;
    }
    edges_.push_back({low, high, {index, -1}});
    edgesOf_[low].push_back({static_cast<int>(edges_.size()) - 1, high});
    edgesOf_[high].push_back({static_cast<int>(edges_.size()) - 1, low});
  }
  edgeSeen_.assign(edges_.size(), 0);
  apartOrder_.assign(constraints_.size(), -1);
  for (int apart = 0; apart < static_cast<int>(constraints_.size()); ++apart) {
    if (constraints_[apart].kind != Constraint::kApart) continue;
    for (int order = 0; order < static_cast<int>(constraints_.size()); ++order) {
      const Constraint &rule = constraints_[order];
      if (rule.kind == Constraint::kOrder &&
          std::minmax(rule.one, rule.other) ==
              std::minmax(constraints_[apart].one, constraints_[apart].other))
        apartOrder_[apart] = order;
    }
  }
}

bool ContrastSearch::Holds(const Constraint &constraint, const Candidate &one,
                           const Candidate &other) const {
  switch (constraint.kind) {
    case Constraint::kPair:
      return rule_.Measure(one.luminance, other.luminance) >= Needed(constraint);
    case Constraint::kApart:
      return SquaredDistance(one.lab, other.lab) >= kJustNoticeable * kJustNoticeable;
    case Constraint::kOrder: return one.lab.lightness > other.lab.lightness;
  }
  return false;
}

bool ContrastSearch::Hard(const Constraint &constraint) const {
  return pass_ == Pass::kFullFix || !constraint.soft;
}
bool ContrastSearch::Open(int colour) const { return movable_[colour] && !assigned_[colour]; }
const ContrastSearch::Candidate &ContrastSearch::CandidateOf(int colour, int number) const {
  return candidates_[colour][number];
}

double ContrastSearch::Measure(const Constraint &pair, int colour, const LuminanceTerms &luminance,
                               const LuminanceTerms &other) const {
  return pair.one == colour ? rule_.Measure(luminance, other) : rule_.Measure(other, luminance);
}

// The greatest contrast a value reaches with some value left to an open partner: at one end
// of the partner's range of luminance.
double ContrastSearch::BestMeasure(const Constraint &pair, int colour,
                                   const LuminanceTerms &luminance, const Level &level,
                                   int partner) const {
  return std::max(
      Measure(pair, colour, luminance, CandidateOf(partner, level.lowest[partner]).luminance),
      Measure(pair, colour, luminance, CandidateOf(partner, level.highest[partner]).luminance));
}

double ContrastSearch::PairShortfall(const Constraint &pair, int one, int other) const {
  return std::max(0.0, pair.threshold - rule_.Measure(CandidateOf(pair.one, one).luminance,
                                                      CandidateOf(pair.other, other).luminance));
}

void ContrastSearch::Range(Level &level, int colour) const {
  int low = -1, high = -1;
  double dark = INFINITY, light = -INFINITY;
  for (int number : level.alive[colour]) {
    const Candidate &candidate = CandidateOf(colour, number);
    if (low < 0 || candidate.luminance.y < CandidateOf(colour, low).luminance.y) low = number;
    if (high < 0 || candidate.luminance.y > CandidateOf(colour, high).luminance.y) high = number;
    dark = std::min(dark, candidate.lab.lightness);
    light = std::max(light, candidate.lab.lightness);
  }
  level.lowest[colour] = low;
  level.highest[colour] = high;
  level.darkest[colour] = dark;
  level.lightest[colour] = light;
}

// A colour has just been given its value (or is a constant): every open colour keeps the
// values that its hard constraints with it allow, and learns the shortfall of its soft pairs
// with it. False when one has no value left.
bool ContrastSearch::Settle(Level &level, int by) {
  const Candidate &fixed = CandidateOf(by, value_[by]);
  for (const auto &[index, colour] : links_[by]) {
    if (!Open(colour)) continue;
    const Constraint &constraint = constraints_[index];
    std::vector<int> &alive = level.alive[colour];
    work_ += static_cast<long>(alive.size());
    if (Hard(constraint)) {
      std::erase_if(alive, [&](int number) {
        const Candidate &candidate = CandidateOf(colour, number);
        return !(constraint.one == colour ? Holds(constraint, candidate, fixed)
                                          : Holds(constraint, fixed, candidate));
      });
      if (alive.empty()) return false;
    } else if (constraint.kind == Constraint::kPair) {
      if (const double needed = Needed(constraint); needed > 0) {
        std::erase_if(alive, [&](int number) {
          return Measure(constraint, colour, CandidateOf(colour, number).luminance,
                         fixed.luminance) < needed;
        });
        if (alive.empty()) return false;
      }
      std::vector<double> &settled = level.settled[colour];
      for (int number : alive)
        settled[number] +=
            std::max(0.0, constraint.threshold - Measure(constraint, colour,
                                                         CandidateOf(colour, number).luminance,
                                                         fixed.luminance));
    }
  }
  return true;
}

// Who counts a soft pair's shortfall in the bound while both its colours are open: the colour
// with more soft pairs, where conflicting demands meet.
bool ContrastSearch::Owns(const Constraint &pair, int colour) const {
  const int partner = pair.other == colour ? pair.one : pair.other;
  return softPairs_[colour] > softPairs_[partner] ||
         (softPairs_[colour] == softPairs_[partner] && colour < partner);
}

// What a value of an open colour adds to the shortfall: its soft pairs with assigned partners,
// exactly, and those it owns with open partners, at their best.
double ContrastSearch::Adds(int colour, int number, const Level &level) const {
  double shortfall = level.settled[colour][number];
  const LuminanceTerms &luminance = CandidateOf(colour, number).luminance;
  for (const auto &[index, partner] : softLinks_[colour]) {
    if (!Open(partner)) continue;
    const Constraint &pair = constraints_[index];
    if (!Owns(pair, colour)) continue;
    if (const signed char order = level.lighter[index]; order != 0) {  // the partner's end on
      const bool lighter = (pair.one == colour) == (order > 0);        // the other side
      shortfall += std::max(
          0.0, pair.threshold - Measure(pair, colour, luminance,
                                        CandidateOf(partner, lighter ? level.lowest[partner]
                                                                     : level.highest[partner])
                                            .luminance));
    } else {
      shortfall +=
          std::max(0.0, pair.threshold - BestMeasure(pair, colour, luminance, level, partner));
    }
  }
  return shortfall;
}

// The shortfall of the soft pairs whose colours are both assigned.
double ContrastSearch::DecidedShortfall() const {
  double shortfall = fixedShortfall_;
  for (const Constraint &pair : constraints_)
    if (pair.kind == Constraint::kPair && pair.soft && !Open(pair.one) && !Open(pair.other))
      shortfall += PairShortfall(pair, movable_[pair.one] ? value_[pair.one] : 0,
                                 movable_[pair.other] ? value_[pair.other] : 0);
  return shortfall;
}

// Removes the values of an open colour that no value left to an open partner supports, for
// pairs, orders and apartness. False when none is left.
bool ContrastSearch::PruneUnsupported(Level &level, int colour) {
  std::vector<int> &alive = level.alive[colour];
  for (const auto &[index, partner] : links_[colour]) {
    const Constraint &constraint = constraints_[index];
    if (!Open(partner)) continue;
    if (constraint.kind == Constraint::kApart) {
      PruneNotApart(level, colour, index, partner);
      continue;
    }
    if (!Hard(constraint) && level.lighter[index] == 0 && !(Needed(constraint) > 0)) continue;
    work_ += static_cast<long>(alive.size());
    if (constraint.kind == Constraint::kPair && level.lighter[index] != 0) {
      std::erase_if(alive, [&](int number) {
        return !KeepsOrder(constraint, level.lighter[index], colour,
                           CandidateOf(colour, number).luminance, level, partner);
      });
    } else if (constraint.kind == Constraint::kPair) {
      const double needed = Needed(constraint);
      std::erase_if(alive, [&](int number) {
        return BestMeasure(constraint, colour, CandidateOf(colour, number).luminance, level,
                           partner) < needed;
      });
    } else {
      const bool lighter = constraint.one == colour;
      std::erase_if(alive, [&](int number) {
        const double lightness = CandidateOf(colour, number).lab.lightness;
        return lighter ? lightness <= level.darkest[partner] : lightness >= level.lightest[partner];
      });
    }
  }
  return !alive.empty();
}

// Removes the values of an open colour that no value left to an open partner lies far enough
// from, on the side an order between the two asks for. A partner's range wider in lightness
// than the apart distance on the right side supports every value, so only colours crowded
// together, as near black and white where chroma runs out, are compared value by value.
void ContrastSearch::PruneNotApart(Level &level, int colour, int index, int partner) {
  const int order = apartOrder_[index];
  // 1: the colour must be the lighter of the two, -1 the darker, 0 either.
  const int side = order < 0 ? 0 : constraints_[order].one == colour ? 1 : -1;
  std::vector<int> &alive = level.alive[colour];
  const std::vector<int> &others = level.alive[partner];
  std::erase_if(alive, [&](int number) {
    const Oklab &lab = CandidateOf(colour, number).lab;
    if (side >= 0 && level.darkest[partner] <= lab.lightness - kJustNoticeable) return false;
    if (side <= 0 && level.lightest[partner] >= lab.lightness + kJustNoticeable) return false;
    return std::none_of(others.begin(), others.end(), [&](int other) {
      ++work_;
      const Oklab &at = CandidateOf(partner, other).lab;
      if (side > 0 ? !(at.lightness < lab.lightness) : side < 0 && !(at.lightness > lab.lightness))
        return false;
      return SquaredDistance(lab, at) >= kJustNoticeable * kJustNoticeable;
    });
  });
}

// The level's lower bound: the cost of the assigned colours and the cheapest values left to
// the others; the decided shortfall and the least each open colour adds.
ContrastSearch::Score ContrastSearch::LowerBound(Level &level,
                                                 std::array<double, kColourCount> &leastAdded) {
  Score bound{pass_ == Pass::kFullFix ? 0 : DecidedShortfall(), 0};
  for (int colour = 0; colour < kColourCount; ++colour) {
    if (!movable_[colour]) continue;
    if (!Open(colour)) {
      bound.cost += CandidateOf(colour, value_[colour]).cost;
      continue;
    }
    bound.cost += CandidateOf(colour, level.alive[colour].front()).cost;
    if (pass_ == Pass::kFullFix) continue;
    std::vector<double> &added = adds_[colour];
    added.clear();
    double least = INFINITY;
    for (int number : level.alive[colour]) {
      added.push_back(Adds(colour, number, level));
      least = std::min(least, added.back());
    }
    work_ += static_cast<long>(level.alive[colour].size());
    leastAdded[colour] = least;
    bound.shortfall += least;
  }
  return bound;
}

// Removes the values whose own cost, or own shortfall, takes the bound past the best set.
bool ContrastSearch::PruneByBound(Level &level, const Score &bound,
                                  const std::array<double, kColourCount> &leastAdded,
                                  bool &changed) {
  for (int colour = 0; colour < kColourCount; ++colour) {
    if (!Open(colour)) continue;
    std::vector<int> &alive = level.alive[colour];
    const double cheapest = CandidateOf(colour, alive.front()).cost;
    const std::size_t before = alive.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < alive.size(); ++i) {
      Score with = bound;
      with.cost += CandidateOf(colour, alive[i]).cost - cheapest;
      if (pass_ != Pass::kFullFix) with.shortfall += adds_[colour][i] - leastAdded[colour];
      if (with < bestScore_) alive[kept++] = alive[i];
    }
    alive.resize(kept);
    if (alive.empty()) return false;
    if (kept != before) {
      Range(level, colour);
      changed = true;
    }
  }
  return true;
}

// The least shortfall an edge's pairs can have with a value of `colour` and a partner's value
// between two of the partner's values in luminance: each pair at the better of the two ends.
double ContrastSearch::LeastShortfall(const Edge &edge, int colour, const LuminanceTerms &luminance,
                                      int low, int high) const {
  const int partner = edge.one == colour ? edge.other : edge.one;
  const LuminanceTerms &lowest = CandidateOf(partner, low).luminance,
                       &highest = CandidateOf(partner, high).luminance;
  double shortfall = 0;
  for (int index : edge.pairs) {
    if (index < 0) continue;
    const Constraint &pair = constraints_[index];
    shortfall +=
        std::max(0.0, pair.threshold - std::max(Measure(pair, colour, luminance, lowest),
                                                Measure(pair, colour, luminance, highest)));
  }
  return shortfall;
}

// The forest, taken breadth first from the colours in most soft pairs with open colours.
void ContrastSearch::PlanForest(const Level &level) {
  std::array<int, kColourCount> roots{}, openEdges{};
  int count = 0;
  for (int colour = 0; colour < kColourCount; ++colour) {
    if (!Open(colour)) continue;
    roots[count++] = colour;
    for (const auto &[number, partner] : edgesOf_[colour]) openEdges[colour] += Open(partner);
  }
  std::stable_sort(roots.begin(), roots.begin() + count, [&](int a, int b) {
    return openEdges[a] != openEdges[b] ? openEdges[a] > openEdges[b]
                                        : level.alive[a].size() < level.alive[b].size();
  });
  forestOrder_.clear();
  ++edgeStamp_;
  std::array<bool, kColourCount> reached{};
  for (int i = 0; i < count; ++i) {
    if (reached[roots[i]]) continue;
    reached[roots[i]] = true;
    parent_[roots[i]] = -1;
    std::size_t next = forestOrder_.size();
    forestOrder_.push_back(roots[i]);
    for (; next < forestOrder_.size(); ++next) {
      const int colour = forestOrder_[next];
      offForest_[colour].clear();
      for (const auto &[number, partner] : edgesOf_[colour]) {
        if (!Open(partner) || edgeSeen_[number] == edgeStamp_) continue;
        edgeSeen_[number] = edgeStamp_;
        if (reached[partner]) {
          offForest_[colour].push_back(number);
          continue;
        }
        reached[partner] = true;
        parent_[partner] = colour;
        parentEdge_[partner] = number;
        forestOrder_.push_back(partner);
      }
    }
  }
}

// Adds a child's subtree to its parent's term: for each of the parent's values, the least the
// child's values add with it, bucket by bucket of the child's luminance.
void ContrastSearch::PassUp(const Level &level, int child) {
  constexpr int kBuckets = 32;
  const int parent = parent_[child];
  const Edge &edge = edges_[parentEdge_[child]];
  const std::vector<int> &alive = level.alive[child];
  const std::vector<double> &childTerm = term_[child];
  const int count = static_cast<int>(candidates_[child].size());
  buckets_.assign(kBuckets, Bucket{});
  for (std::size_t i = 0; i < alive.size(); ++i) {
    const int rank = CandidateOf(child, alive[i]).rank;
    Bucket &bucket = buckets_[static_cast<long>(rank) * kBuckets / count];
    bucket.least = std::min(bucket.least, childTerm[i]);
    if (bucket.lowest < 0 || rank < CandidateOf(child, bucket.lowest).rank)
      bucket.lowest = alive[i];
    if (bucket.highest < 0 || rank > CandidateOf(child, bucket.highest).rank)
      bucket.highest = alive[i];
  }
  std::erase_if(buckets_, [](const Bucket &bucket) { return bucket.lowest < 0; });
  const std::vector<int> &parentAlive = level.alive[parent];
  std::vector<double> &parentTerm = term_[parent];
  work_ += static_cast<long>(alive.size() + parentAlive.size() * buckets_.size());
  for (std::size_t i = 0; i < parentAlive.size(); ++i) {
    const LuminanceTerms &luminance = CandidateOf(parent, parentAlive[i]).luminance;
    double least = INFINITY;
    for (const Bucket &bucket : buckets_)
      least = std::min(least, bucket.least + LeastShortfall(edge, parent, luminance, bucket.lowest,
                                                            bucket.highest));
    parentTerm[i] += least;
  }
}

// The forest's bound on the shortfall still to come, beyond what the assigned colours decided.
double ContrastSearch::ForestBound(const Level &level) {
  PlanForest(level);
  for (int colour : forestOrder_) {
    const std::vector<int> &alive = level.alive[colour];
    std::vector<double> &term = term_[colour];
    term.resize(alive.size());
    for (std::size_t i = 0; i < alive.size(); ++i) term[i] = level.settled[colour][alive[i]];
  }
  double bound = 0;
  for (auto colour = forestOrder_.rbegin(); colour != forestOrder_.rend(); ++colour) {
    const std::vector<int> &alive = level.alive[*colour];
    std::vector<double> &term = term_[*colour];
    for (int number : offForest_[*colour]) {
      const Edge &edge = edges_[number];
      const int partner = edge.one == *colour ? edge.other : edge.one;
      work_ += static_cast<long>(alive.size());
      for (std::size_t i = 0; i < alive.size(); ++i)
        term[i] += LeastShortfall(edge, *colour, CandidateOf(*colour, alive[i]).luminance,
                                  level.lowest[partner], level.highest[partner]);
    }
    if (parent_[*colour] >= 0) {
      PassUp(level, *colour);
    } else {
      rootLeast_[*colour] = *std::min_element(term.begin(), term.end());
      bound += rootLeast_[*colour];
    }
  }
  return bound;
}

// Removes the values of each root whose own term takes the forest's bound (the whole
// shortfall bound, `forest`, with the level's cost bound) past the best set. False when a root
// has none left.
bool ContrastSearch::PruneRoots(Level &level, const Score &bound, double forest, bool &changed) {
  for (int root : forestOrder_) {
    if (parent_[root] >= 0) continue;
    std::vector<int> &alive = level.alive[root];
    const std::vector<double> &term = term_[root];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < alive.size(); ++i) {
      const Score with{forest - rootLeast_[root] + term[i], bound.cost};
      if (with < bestScore_) alive[kept++] = alive[i];
    }
    if (kept == 0) return false;
    if (kept == alive.size()) continue;
    alive.resize(kept);
    Range(level, root);
    changed = true;
  }
  return true;
}

// Prunes until nothing more goes. False when a colour has no value left or the bound cannot
// beat the best set; `bound` is then the level's lower bound.
bool ContrastSearch::Tighten(Level &level, Score &bound) {
  splitColour_ = -1;
  for (int colour = 0; colour < kColourCount; ++colour)
    if (Open(colour)) Range(level, colour);
  for (bool changed = true; changed;) {
    changed = false;
    for (int colour = 0; colour < kColourCount; ++colour) {
      if (!Open(colour)) continue;
      const std::size_t before = level.alive[colour].size();
      if (!PruneUnsupported(level, colour)) return false;
      if (level.alive[colour].size() != before) {
        Range(level, colour);
        changed = true;
      }
    }
    std::array<double, kColourCount> leastAdded{};
    bound = LowerBound(level, leastAdded);
    if (!(bound < bestScore_)) return false;
    if (!PruneByBound(level, bound, leastAdded, changed)) return false;
    if (changed || pass_ == Pass::kFullFix || edges_.empty()) continue;
    const double decided = DecidedShortfall(), forest = decided + ForestBound(level);
    if (!(Score{forest, bound.cost} < bestScore_)) return false;
    if (!PruneRoots(level, bound, forest, changed)) return false;
    if (changed) continue;
    // Until a set is found there is nothing for the graph's bound to beat, and splitting would
    // put off the first set.
    if (found_ && !(Score{decided + GraphBound(level), bound.cost} < bestScore_)) return false;
  }
  return true;
}

// While seeking a full fix, the colour with the fewest values left; while minimising the
// shortfall, the one in most failing pairs, whose value makes the bound of the others tell.
int ContrastSearch::NextColour(const Level &level) const {
  int chosen = -1;
  for (int colour = 0; colour < kColourCount; ++colour) {
    if (!Open(colour)) continue;
    if (chosen < 0) {
      chosen = colour;
    } else if (pass_ == Pass::kFullFix || softPairs_[colour] == softPairs_[chosen]) {
      if (level.alive[colour].size() < level.alive[chosen].size()) chosen = colour;
    } else if (softPairs_[colour] > softPairs_[chosen]) {
      chosen = colour;
    }
  }
  return chosen;
}

// A set the search reached: with relaxed thresholds its true score, which replaces the best
// set only when better.
void ContrastSearch::Keep(const Score &bound) {
  reached_ = true;
  const Score score = relaxed_ > 0 || lowered_ > 0 ? Current() : bound;
  if (score < bestScore_) Record(score);
}

bool ContrastSearch::PassEnds() const {
  return outOfBudget_ || (firstOnly_ && (recorded_ || (lowered_ > 0 && reached_)));
}

void ContrastSearch::Record(const Score &score) {
  recorded_ = true;
  bestScore_ = score;
  found_ = true;
  for (int colour = 0; colour < kColourCount; ++colour)
    best_[colour] = movable_[colour] ? value_[colour] : 0;
}

// Cheapest first; while minimising the shortfall, least short first.
std::vector<int> ContrastSearch::ValueOrder(const Level &level, int colour) const {
  std::vector<int> order = level.alive[colour];
  if (pass_ == Pass::kFullFix) return order;
  const bool root = !forestOrder_.empty() && forestOrder_.front() == colour;
  std::vector<std::pair<double, int>> ranked;
  for (std::size_t i = 0; i < order.size(); ++i)
    ranked.push_back({root ? term_[colour][i] : Adds(colour, order[i], level), order[i]});
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first - kShortfallTie; });
  for (std::size_t i = 0; i < ranked.size(); ++i) order[i] = ranked[i].second;
  return order;
}

// The next level starts as this one for the open colours; what an assigned colour had left is
// never read again, and copying it would cost more than anything else a level does (nor are
// the shortfalls settled, while seeking a full fix).
void ContrastSearch::CopyOpen(const Level &level, Level &next) const {
  for (int colour = 0; colour < kColourCount; ++colour) {
    if (!Open(colour)) continue;
    next.alive[colour] = level.alive[colour];
    if (pass_ == Pass::kLeastShortfall) next.settled[colour] = level.settled[colour];
  }
  next.lowest = level.lowest;
  next.highest = level.highest;
  next.darkest = level.darkest;
  next.lightest = level.lightest;
  next.lighter = level.lighter;
}

// Whether a value of a colour keeps a pair's decided order with what is left to its partner,
// and its threshold: the lighter colour needs the partner's darkest value, the darker its
// lightest. In a given order a pair's contrast only grows as the two move apart, by either
// method, so that end of the partner's range supports a value exactly.
bool ContrastSearch::KeepsOrder(const Constraint &pair, int order, int colour,
                                const LuminanceTerms &luminance, const Level &level,
                                int partner) const {
  const bool lighter = (pair.one == colour) == (order > 0);
  const LuminanceTerms &other =
      CandidateOf(partner, lighter ? level.lowest[partner] : level.highest[partner]).luminance;
  if (lighter ? luminance.y < other.y : luminance.y > other.y) return false;
  return Measure(pair, colour, luminance, other) >= Needed(pair);
}

// The contrast a pair needs in any set better than the best one found: its threshold when it
// is a hard rule; else, as no pair of a better set falls shorter than the best set's whole
// shortfall, its threshold less that.
double ContrastSearch::Needed(const Constraint &pair) const {
  if (pass_ == Pass::kFullFix && pair.soft) return pair.threshold * (1 - relaxed_) - lowered_;
  if (Hard(pair)) return pair.threshold;
  return pair.threshold - bestScore_.shortfall - kShortfallTie;
}

// While seeking a full fix: the judged pair with both colours open and no order yet whose
// colours are in the most pairs; -1 when there is none.
int ContrastSearch::NextPair(const Level &level) const {
  int chosen = -1, weight = 0;
  for (int index = 0; index < static_cast<int>(constraints_.size()); ++index) {
    const Constraint &pair = constraints_[index];
    if (pair.kind != Constraint::kPair || !pair.soft || level.lighter[index] != 0 ||
        !Open(pair.one) || !Open(pair.other) || !(Needed(pair) > 0))
      continue;
    const int mine = softPairs_[pair.one] + softPairs_[pair.other];
    if (chosen < 0 || mine > weight) {
      chosen = index;
      weight = mine;
    }
  }
  return chosen;
}

// A pair's order is decided before its colours' values: the order their cheapest values have
// first, then the other. False when no pair is left to decide.
bool ContrastSearch::DescendOrders(int depth) {
  const Level &level = levels_[depth];
  const int index = NextPair(level);
  if (index < 0) return false;
  const Constraint &pair = constraints_[index];
  const signed char first =
      CandidateOf(pair.one, level.alive[pair.one].front()).luminance.y >=
              CandidateOf(pair.other, level.alive[pair.other].front()).luminance.y
          ? 1
          : -1;
  for (const signed char order : {first, static_cast<signed char>(-first)}) {
    if (work_ > budget_) {
      outOfBudget_ = true;
      return true;
    }
    Level &next = levels_[depth + 1];
    CopyOpen(level, next);
    next.lighter[index] = order;
    Score bound;
    if (Tighten(next, bound)) Descend(depth + 1);
    if (PassEnds()) return true;
  }
  return true;
}

void ContrastSearch::Descend(int depth) {
  const int split = splitColour_;  // as this level's bound chose it
  const bool lowerFirst = splitLowerFirst_;
  if (DescendOrders(depth)) return;
  if (pass_ == Pass::kLeastShortfall && split >= 0) return DescendSplit(depth, split, lowerFirst);
  const Level &level = levels_[depth];
  // While minimising the shortfall, the forest's first root: the colour in most soft pairs
  // with open colours, whose values the forest's terms rank.
  const int colour = pass_ == Pass::kLeastShortfall && !forestOrder_.empty() ? forestOrder_.front()
                                                                             : NextColour(level);
  for (int number : ValueOrder(level, colour)) {
    if (work_ > budget_) {
      outOfBudget_ = true;
      return;
    }
    Level &next = levels_[depth + 1];
    CopyOpen(level, next);
    value_[colour] = number;
    assigned_[colour] = true;
    next.alive[colour] = {number};
    Score bound;
    if (Settle(next, colour) && Tighten(next, bound)) {
      if (NextColour(next) < 0)
        Keep(bound);
      else
        Descend(depth + 1);
    }
    assigned_[colour] = false;
    if (PassEnds()) return;  // one set answers that search
  }
}

// The root level: every colour's values (every stride-th, cheapest first), less those the
// constants rule out.
bool ContrastSearch::Start(int stride) {
  // A level per order decided, per colour assigned, and per split of a colour's values in halves.
  std::size_t depth = kColourCount + constraints_.size() + 1;
  for (const std::vector<Candidate> &values : candidates_) depth += std::bit_width(values.size());
  levels_.assign(depth, Level{});
  Level &root = levels_[0];
  root.lighter.assign(constraints_.size(), 0);
  for (int colour = 0; colour < kColourCount; ++colour) {
    assigned_[colour] = false;
    value_[colour] = 0;
    const int count = static_cast<int>(candidates_[colour].size());
    for (int number = 0; number < count; number += stride) root.alive[colour].push_back(number);
    if (stride > 1) {
      int low = 0, high = 0;
      for (int number = 0; number < count; ++number) {
        if (candidates_[colour][number].luminance.y < candidates_[colour][low].luminance.y)
          low = number;
        if (candidates_[colour][number].luminance.y > candidates_[colour][high].luminance.y)
          high = number;
      }
      for (int number : {low, high})
        if (number % stride != 0) root.alive[colour].push_back(number);
    }
    root.settled[colour].assign(count, 0);
  }
  for (int constant = 0; constant < kColourCount; ++constant)
    if (!movable_[constant] && !Settle(root, constant)) return false;
  return Tighten(root, rootBound_);
}

void ContrastSearch::RunPass(Pass pass, int stride, long budget) {
  pass_ = pass;
  budget_ = budget;
  outOfBudget_ = false;
  recorded_ = false;
  reached_ = false;
  if (!Start(stride)) return;
  if (NextColour(levels_[0]) >= 0)
    Descend(0);
  else
    Keep(rootBound_);
}

// The set of each colour's first value, cost 0 for the cheapest.
ContrastSearch::Score ContrastSearch::StartingScore() const {
  Score score{fixedShortfall_, 0};
  for (const Constraint &pair : constraints_)
    if (pair.kind == Constraint::kPair && pair.soft) score.shortfall += PairShortfall(pair, 0, 0);
  for (int colour = 0; colour < kColourCount; ++colour) score.cost += CandidateOf(colour, 0).cost;
  return score;
}

// The best set so far, one colour at a time moved to whichever of all its values (not only
// the coarse pass's) makes the set better while every hard rule holds, until none does: a
// better first set for the search over all values to beat.
void ContrastSearch::Polish() {
  if (!found_) return;
  pass_ = Pass::kLeastShortfall;
  for (int colour = 0; colour < kColourCount; ++colour) value_[colour] = best_[colour];
  assigned_.fill(true);
  Score current = bestScore_;
  for (bool improved = true; improved && work_ < totalBudget_;) {
    improved = false;
    for (int colour = 0; colour < kColourCount; ++colour) {
      if (!movable_[colour]) continue;
      const int was = value_[colour], count = static_cast<int>(candidates_[colour].size());
      int chosen = was;
      for (int number = 0; number < count; ++number) {
        value_[colour] = number;
        if (number == was || !KeepsHardRules(colour)) continue;
        if (const Score score = Current(); score < current) {
          current = score;
          chosen = number;
        }
      }
      work_ += static_cast<long>(count) * static_cast<long>(constraints_.size());
      value_[colour] = chosen;
      improved |= chosen != was;
    }
  }
  if (current < bestScore_) Record(current);
  assigned_.fill(false);
}

// Whether a colour's value keeps every hard rule with the other colours' values.
bool ContrastSearch::KeepsHardRules(int colour) const {
  for (const auto &[index, partner] : links_[colour]) {
    const Constraint &constraint = constraints_[index];
    if (Hard(constraint) && !Holds(constraint, CandidateOf(constraint.one, ValueOf(constraint.one)),
                                   CandidateOf(constraint.other, ValueOf(constraint.other))))
      return false;
  }
  return true;
}

int ContrastSearch::ValueOf(int colour) const { return movable_[colour] ? value_[colour] : 0; }

// The score of the set of every colour's value, counted as the search counts it (the cost of
// the colours that move).
ContrastSearch::Score ContrastSearch::Current() const {
  Score score{DecidedShortfall(), 0};
  for (int colour = 0; colour < kColourCount; ++colour)
    if (movable_[colour]) score.cost += CandidateOf(colour, value_[colour]).cost;
  return score;
}

// A hard rule between two constants that fails leaves no set at all.
bool ContrastSearch::ConstantsKeepTheirRules() const {
  for (const Constraint &constraint : constraints_)
    if (!constraint.soft && !movable_[constraint.one] && !movable_[constraint.other] &&
        !Holds(constraint, CandidateOf(constraint.one, 0), CandidateOf(constraint.other, 0)))
      return false;
  return true;
}

// A search that went through every candidate is exact, whichever pass it was: the least
// shortfall, when it is 0, is a full fix.
FixOutcome ContrastSearch::Outcome(bool fullFixOnly) const {
  if (fullFixOnly && found_) return FixOutcome::kFullFix;
  if (outOfBudget_) return FixOutcome::kBestWithinBudget;
  if (fullFixOnly) return FixOutcome::kLeastShortfallProven;
  return bestScore_.shortfall <= kShortfallTie ? FixOutcome::kFullFix
                                               : FixOutcome::kLeastShortfallProven;
}

// Whether no set keeps every judged pair within the best set's whole shortfall: the full-fix
// search with each threshold lowered by that much finds none. Every other set then has a pair
// alone as short as the best set, which is proven least. It answers where the best set falls
// short in one pair, or nearly so, as a set that nearly fixes a scheme often does; the
// least-shortfall search cannot show as much, as its bounds let each pair fall short on its own.
bool ContrastSearch::RuledOutBelowBest() {
  if (!found_ || fixedShortfall_ > 0 || !(bestScore_.shortfall > kShortfallTie)) return false;
  const bool wasOut = outOfBudget_;
  lowered_ = bestScore_.shortfall - kShortfallTie;
  firstOnly_ = true;
  RunPass(Pass::kFullFix, 1, work_ + totalBudget_ / kRuleOutBudgetShare);
  const bool ruledOut = !reached_ && !outOfBudget_;
  lowered_ = 0;
  firstOnly_ = fullFixOnly_;
  outOfBudget_ = wasOut;
  return ruledOut;
}

double ContrastSearch::ShortfallBound() {
  pass_ = Pass::kLeastShortfall;
  if (!ConstantsKeepTheirRules() || !Start(1)) return INFINITY;
  return DecidedShortfall() + GraphBound(levels_[0]);
}

ContrastSearchResult ContrastSearch::Run() {
  ContrastSearchResult result;
  if (!ConstantsKeepTheirRules()) return {{}, FixOutcome::kLeastShortfallProven, false, INFINITY};
  if (fixedShortfall_ == 0)
    RunPass(Pass::kFullFix, 1, fullFixOnly_ ? totalBudget_ : totalBudget_ / 2);
  if (!found_ && !fullFixOnly_) {
    const long spent = work_;
    if (cheapestKeepsRules_) {
      value_.fill(0);
      Record(StartingScore());
    }
    // A first set from the full-fix search with every judged pair's threshold lowered by a
    // little, then a little more: any set it finds has each pair short by at most that much.
    for (const double relaxed : kRelaxedShares) {
      relaxed_ = relaxed;
      firstOnly_ = true;
      RunPass(Pass::kFullFix, 1, work_ + totalBudget_ / kRelaxedBudgetShare);
      relaxed_ = 0;
      firstOnly_ = fullFixOnly_;
      if (recorded_) break;
    }
    RunPass(Pass::kLeastShortfall, kCoarseStride, spent + (totalBudget_ - spent) / 4);
    Polish();
    bool proven = RuledOutBelowBest();
    if (!proven) {
      RunPass(Pass::kLeastShortfall, 1, totalBudget_);
      proven = outOfBudget_ && RuledOutBelowBest();
    }
    if (proven) outOfBudget_ = false;
  }
  result.outcome = Outcome(fullFixOnly_);
  result.found = found_;
  result.shortfall = found_ ? bestScore_.shortfall : INFINITY;
  result.cost = bestScore_.cost;
  for (int colour = 0; colour < kColourCount; ++colour)
    result.chosen[colour] = given_[colour][found_ ? best_[colour] : 0];
  return result;
}

}  // namespace zoreva
