// The judged graph's bound on the shortfall, and the splits of a colour's range that tighten
// it. A pair's shortfall over two ranges of luminance is least at one of the two corners where
// the colours lie farthest apart (one lighter, or the other), as both WCAG's ratio and APCA's
// Lc only grow as two colours move apart on either side of each other; so a bucket's term
// needs only its two ends. The hard rules between two of the graph's colours join in where a
// bucket pair cannot keep them at all: a pair that must meet its threshold and cannot at
// either corner, an order that the buckets' lightness rules out, two single values too close.
// The least sum over every open colour's buckets is then a lower bound on the shortfall still
// to come, and it becomes exact for the pairs as each colour's buckets shrink to one value.
// A colour's darkest and lightest values get buckets of their own: where several colours
// would take the same end of their lines (black, white), they are one colour, and only the
// rule that keeps colours apart stops them. The judged pairs' graph is small and of low width
// (its colours meet in cliques of at most five once the loosely joined ones are eliminated),
// so the buckets can be many: as many as keep the elimination's cells under a fixed number.
#include <algorithm>

#include "scheme/contrast_search.h"

namespace zoreva {

namespace {

constexpr int kMostBuckets = 16;
// The cells one bound may fill: about the work of forward checking a few colours.
constexpr long kGraphCells = 14'000;
// A colour with more values left than this may be split; one with fewer is assigned.
constexpr std::size_t kSplitDown = 6;
// The least gain from a split worth its two branches.
constexpr double kSplitGain = 1e-6;

}  // namespace

// The least a bucket pair of colours `one` and `other` adds under the rules between them:
// their soft pairs' least shortfall, or infinity when a hard rule cannot hold.
double ContrastSearch::BoxTerm(const std::vector<int> &rules, int one, int other,
                               const Bucket &ones, const Bucket &others) const {
  const LuminanceTerms &oneLow = CandidateOf(one, ones.lowest).luminance,
                       &oneHigh = CandidateOf(one, ones.highest).luminance,
                       &otherLow = CandidateOf(other, others.lowest).luminance,
                       &otherHigh = CandidateOf(other, others.highest).luminance;
  double term = 0;
  for (int index : rules) {
    const Constraint &rule = constraints_[index];
    const bool forward = rule.one == one;
    switch (rule.kind) {
      case Constraint::kPair: {
        const double best =
            std::max(Measure(rule, one, oneLow, otherHigh), Measure(rule, one, oneHigh, otherLow));
        if (best < Needed(rule)) return INFINITY;
        if (!Hard(rule)) term += std::max(0.0, rule.threshold - best);
        break;
      }
      case Constraint::kApart:
        if (ones.lowest == ones.highest && others.lowest == others.highest &&
            !Holds(rule, CandidateOf(one, ones.lowest), CandidateOf(other, others.lowest)))
          return INFINITY;
        break;
      case Constraint::kOrder:
        if (forward ? ones.lightest <= others.darkest : others.lightest <= ones.darkest)
          return INFINITY;
        break;
    }
  }
  return term;
}

// A colour's values (by luminance) in `count` buckets: its darkest and lightest alone when
// there are more values than buckets, the rest in even shares between them.
void ContrastSearch::FillGraphBuckets(const Level &level, int colour,
                                      const std::vector<int> &values, int count) {
  std::vector<Bucket> &buckets = graphBuckets_[colour];
  buckets.assign(count, Bucket{});
  const std::size_t size = values.size();
  const bool ends = count >= 3 && size > static_cast<std::size_t>(count);
  std::vector<std::size_t> starts(count, 0), counts(count, 0);
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t place = !ends           ? i * count / size
                              : i == 0        ? 0
                              : i + 1 == size ? count - 1
                                              : 1 + (i - 1) * (count - 2) / (size - 2);
    Bucket &bucket = buckets[place];
    if (bucket.lowest < 0) starts[place] = i;
    ++counts[place];
    const Candidate &candidate = CandidateOf(colour, values[i]);
    bucket.least = std::min(bucket.least, level.settled[colour][values[i]]);
    if (bucket.lowest < 0) bucket.lowest = values[i];
    bucket.highest = values[i];
    bucket.darkest = std::min(bucket.darkest, candidate.lab.lightness);
    bucket.lightest = std::max(bucket.lightest, candidate.lab.lightness);
  }
  for (int place = 0; place < count; ++place)
    buckets[place].middle = values[starts[place] + counts[place] / 2];
}

// Whether an open colour takes part in the graph's bound: it is in a soft pair, or it keeps an
// order with such a colour (a bright colour that must stay above its partner, for one).
bool ContrastSearch::InGraph(int colour) const {
  if (!Open(colour)) return false;
  if (softPairs_[colour] > 0) return true;
  for (const auto &[index, partner] : links_[colour])
    if (constraints_[index].kind == Constraint::kOrder && Open(partner) && softPairs_[partner] > 0)
      return true;
  return false;
}

// The graph's colours as the bound's variables, each with its values by luminance, and its
// edges: the judged pairs and orders between two of them, each with every rule between the
// two.
void ContrastSearch::PlanGraph(const Level &level, Graph &graph) {
  for (int colour = 0; colour < kColourCount; ++colour) {
    graphVariable_[colour] = -1;
    if (!InGraph(colour)) continue;
    graphVariable_[colour] = static_cast<int>(graph.colours.size());
    graph.colours.push_back(colour);
    std::vector<int> &values = graph.byRank[colour];
    values = level.alive[colour];
    std::sort(values.begin(), values.end(), [&](int a, int b) {
      return CandidateOf(colour, a).rank < CandidateOf(colour, b).rank;
    });
    work_ += static_cast<long>(values.size());
  }
  auto edgeOf = [&](int one, int other) -> int {
    for (std::size_t i = 0; i < graph.ends.size(); ++i)
      if ((graph.ends[i][0] == one && graph.ends[i][1] == other) ||
          (graph.ends[i][0] == other && graph.ends[i][1] == one))
        return static_cast<int>(i);
    return -1;
  };
  for (const bool joining : {true, false})
    for (int index = 0; index < static_cast<int>(constraints_.size()); ++index) {
      const Constraint &rule = constraints_[index];
      if (graphVariable_[rule.one] < 0 || graphVariable_[rule.other] < 0) continue;
      const int edge = edgeOf(rule.one, rule.other);
      if (joining && rule.kind != Constraint::kApart && edge < 0) {
        graph.ends.push_back({rule.one, rule.other});
        graph.rules.emplace_back();
        graph.problem.pairs.push_back({graphVariable_[rule.one], graphVariable_[rule.other], {}});
      } else if (!joining && edge >= 0) {
        graph.rules[edge].push_back(index);
      }
    }
}

// The bound beyond the shortfall the assigned colours decided; it also picks the colour to
// split next (`splitColour_`, -1 for none).
double ContrastSearch::GraphBound(const Level &level) {
  splitColour_ = -1;
  Graph graph;
  PlanGraph(level, graph);
  if (graph.colours.empty()) return 0;
  MinPlusProblem &problem = graph.problem;
  // As many buckets as keep the cells within bounds; none where two per colour already fill
  // too many (when nearly every pair is judged).
  std::vector<int> order;
  for (int buckets = kMostBuckets;; --buckets) {
    if (buckets < 2) return 0;
    problem.sizes.clear();
    for (int colour : graph.colours)
      problem.sizes.push_back(
          static_cast<int>(std::min<std::size_t>(buckets, graph.byRank[colour].size())));
    order = EliminationOrder(problem);
    if (EliminationCells(problem, order) <= kGraphCells) break;
  }
  problem.single.resize(graph.colours.size());
  for (int colour : graph.colours) {
    const int variable = graphVariable_[colour];
    FillGraphBuckets(level, colour, graph.byRank[colour], problem.sizes[variable]);
    for (const Bucket &bucket : graphBuckets_[colour])
      problem.single[variable].push_back(bucket.least);
  }
  for (std::size_t i = 0; i < graph.ends.size(); ++i) {
    const auto [one, other] = graph.ends[i];
    std::vector<double> &table = problem.pairs[i].table;
    for (const Bucket &ones : graphBuckets_[one])
      for (const Bucket &others : graphBuckets_[other])
        table.push_back(BoxTerm(graph.rules[i], one, other, ones, others));
    work_ += static_cast<long>(table.size() * graph.rules[i].size());
  }
  const MinPlusResult least = MinimisePlus(problem, order);
  work_ += least.cells;
  ChooseSplit(level, graph, least);
  return least.least;
}

// The colour to split: where the least sum gains most from its buckets' width. Per edge, the
// gain is what its soft pairs fall short at the two buckets' middle values less their term
// over the buckets; it goes to the wider of the two. Where nothing gains, the values are
// assigned instead.
void ContrastSearch::ChooseSplit(const Level &level, const Graph &graph,
                                 const MinPlusResult &least) {
  std::array<double, kColourCount> gain{};
  auto bucketOf = [&](int colour) -> const Bucket & {
    return graphBuckets_[colour][least.argmin[graphVariable_[colour]]];
  };
  auto width = [&](int colour) {
    if (level.alive[colour].size() <= kSplitDown) return 0.0;
    return bucketOf(colour).lightest - bucketOf(colour).darkest;
  };
  for (std::size_t i = 0; i < graph.ends.size(); ++i) {
    const auto [one, other] = graph.ends[i];
    const Bucket &ones = bucketOf(one), &others = bucketOf(other);
    const double box =
        graph.problem.pairs[i]
            .table[least.argmin[graphVariable_[one]] * graph.problem.sizes[graphVariable_[other]] +
                   least.argmin[graphVariable_[other]]];
    double point = 0;
    for (int index : graph.rules[i]) {
      const Constraint &rule = constraints_[index];
      if (rule.kind != Constraint::kPair || Hard(rule)) continue;
      point +=
          std::max(0.0, rule.threshold - Measure(rule, one, CandidateOf(one, ones.middle).luminance,
                                                 CandidateOf(other, others.middle).luminance));
    }
    const int wider = width(one) >= width(other) ? one : other;
    if (width(wider) > 0) gain[wider] += point - box;
  }
  double most = kSplitGain;
  for (int colour : graph.colours) {
    if (gain[colour] <= most) continue;
    most = gain[colour];
    splitColour_ = colour;
    const std::vector<int> &values = graph.byRank.at(colour);
    splitLowerFirst_ = CandidateOf(colour, bucketOf(colour).lowest).rank <
                       CandidateOf(colour, values[values.size() / 2]).rank;
  }
}

// Splits a colour's values at its median luminance: the half with the least sum's bucket
// first.
void ContrastSearch::DescendSplit(int depth, int colour, bool lowerFirst) {
  const Level &level = levels_[depth];
  std::vector<int> ranks;
  for (int number : level.alive[colour]) ranks.push_back(CandidateOf(colour, number).rank);
  std::nth_element(ranks.begin(), ranks.begin() + ranks.size() / 2, ranks.end());
  const int median = ranks[ranks.size() / 2];
  for (const bool lower : {lowerFirst, !lowerFirst}) {
    if (work_ > budget_) {
      outOfBudget_ = true;
      return;
    }
    Level &next = levels_[depth + 1];
    CopyOpen(level, next);
    std::erase_if(next.alive[colour],
                  [&](int number) { return (CandidateOf(colour, number).rank < median) != lower; });
    Score bound;
    if (Tighten(next, bound)) Descend(depth + 1);
    if (PassEnds()) return;
  }
}

}  // namespace zoreva
