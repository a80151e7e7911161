// The exact search behind fix (and any caller with its own candidates and rules): each of the
// 16 colours takes one of the values the caller lists for it, under hard rules between two
// colours (pairs that must keep meeting their threshold, colours that stay apart, one colour
// that stays lighter than another); among the sets that keep them, the one with the least
// total shortfall of the judged pairs, then the least total cost of the values chosen.
#pragma once

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "scheme/contrast.h"
#include "scheme/min_plus_elimination.h"
#include "scheme/oklab.h"

namespace zoreva {

// The OKLab distance below which two colours look the same.
inline constexpr double kJustNoticeable = 0.02;
// Candidate comparisons a search may spend before it settles for the best set found.
inline constexpr long kDefaultSearchBudget = 25'000'000;

struct SearchCandidate {
  Rgb colour;
  double cost = 0;  // what choosing it costs, such as its OKLab distance from the original
};

struct ContrastSearchProblem {
  ContrastRule rule;
  // Each colour's values, none empty; a colour with one value stays as it is.
  std::array<std::vector<SearchCandidate>, kColourCount> candidates;
  std::vector<JudgedPair> judged;          // the pairs whose shortfall counts
  std::vector<ColourPairIndices> keep;     // judged pairs that must meet their threshold in any set
  std::vector<std::pair<int, int>> apart;  // at least kJustNoticeable apart
  std::vector<std::pair<int, int>> lighter;  // the first lighter (OKLab) than the second
  long budget = kDefaultSearchBudget;
  // The set of each colour's cheapest value keeps every hard rule: the search starts from it.
  bool cheapestKeepsRules = false;
  // Only whether a set meets every judged pair: no search for the least shortfall.
  bool fullFixOnly = false;
};

enum class FixOutcome {
  kFullFix,               // every judged pair meets its threshold, at the least cost
  kLeastShortfallProven,  // no set meets them all, and none is less short (with fullFixOnly:
                          // no set meets them all)
  kBestWithinBudget,      // the budget ran out first: the best set found
};

struct ContrastSearchResult {
  std::array<int, kColourCount> chosen{};  // an index into each colour's values
  FixOutcome outcome = FixOutcome::kFullFix;
  bool found = false;  // false when no set keeping the hard rules was found
  double shortfall = 0, cost = 0;
};

class ContrastSearch {
 public:
  explicit ContrastSearch(const ContrastSearchProblem &problem);
  ContrastSearchResult Run();
  // A lower bound on the shortfall of every set that keeps the hard rules, as the search for
  // the least shortfall starts with it; infinite when the rules leave no set. Exact where no
  // colour has more values than the judged graph's buckets and every hard rule joins two
  // colours of a judged pair or an order.
  double ShortfallBound();

 private:
  struct Candidate {
    Rgb colour;
    Oklab lab;
    LuminanceTerms luminance;
    double cost = 0;
    int rank = 0;  // its place among the colour's values by luminance, darkest first
  };
  // A rule between two colours. For a pair, `one` is the foreground; for an order, `one` is
  // the lighter colour.
  struct Constraint {
    enum Kind { kPair, kApart, kOrder } kind;
    int one, other;
    double threshold = 0;  // for a pair
    bool soft = false;     // a pair that may fall short, hard only while seeking a full fix
  };
  struct Score {
    double shortfall = 0, cost = 0;
    bool operator<(const Score &other) const;
  };
  // What is left to each colour on one level of the search: its values (cheapest first), the
  // values of the least and most luminance and lightness among them, and per value (by
  // candidate number) the shortfall of its soft pairs with colours already assigned.
  struct Level {
    std::array<std::vector<int>, kColourCount> alive;
    std::array<int, kColourCount> lowest{}, highest{};
    std::array<double, kColourCount> darkest{}, lightest{};
    std::array<std::vector<double>, kColourCount> settled;
    // Per constraint, for a judged pair while seeking a full fix: which of its two colours is
    // the lighter (in luminance), 1 the foreground, -1 the background, 0 not decided yet.
    std::vector<signed char> lighter;
  };
  // The soft pairs between two colours: one, or both ways round.
  struct Edge {
    int one, other;
    std::array<int, 2> pairs{-1, -1};  // constraint numbers
  };
  // Per luminance bucket of a colour's values left: the least term, and the values of the
  // least and most luminance.
  struct Bucket {
    double least = INFINITY;
    int lowest = -1, highest = -1;
    double darkest = INFINITY, lightest = -INFINITY;  // OKLab lightness, for the graph's bound
    int middle = -1;                                  // its middle value by luminance
  };
  // The graph's bound as one level builds it: its colours with their values by luminance, and
  // per edge its two colours and the rules between them.
  struct Graph {
    std::vector<int> colours;
    std::array<std::vector<int>, kColourCount> byRank;
    std::vector<std::array<int, 2>> ends;
    std::vector<std::vector<int>> rules;
    MinPlusProblem problem;
  };
  enum class Pass { kFullFix, kLeastShortfall };

  void BuildCandidates(const ContrastSearchProblem &problem);
  void BuildConstraints(const ContrastSearchProblem &problem);
  void RunPass(Pass pass, int stride, long budget);
  bool Start(int stride);
  void Descend(int depth);
  void CopyOpen(const Level &level, Level &next) const;
  bool DescendOrders(int depth);
  int NextPair(const Level &level) const;
  double Needed(const Constraint &pair) const;
  bool KeepsOrder(const Constraint &pair, int order, int colour, const LuminanceTerms &luminance,
                  const Level &level, int partner) const;
  std::vector<int> ValueOrder(const Level &level, int colour) const;
  int NextColour(const Level &level) const;
  void Record(const Score &score);
  bool PassEnds() const;
  bool RuledOutBelowBest();
  void Keep(const Score &bound);

  bool Holds(const Constraint &constraint, const Candidate &one, const Candidate &other) const;
  bool Hard(const Constraint &constraint) const;
  bool Open(int colour) const;
  const Candidate &CandidateOf(int colour, int number) const;
  double Measure(const Constraint &pair, int colour, const LuminanceTerms &luminance,
                 const LuminanceTerms &other) const;
  double BestMeasure(const Constraint &pair, int colour, const LuminanceTerms &luminance,
                     const Level &level, int partner) const;
  double PairShortfall(const Constraint &pair, int one, int other) const;
  void Range(Level &level, int colour) const;
  bool Settle(Level &level, int by);
  bool Owns(const Constraint &pair, int colour) const;
  double Adds(int colour, int number, const Level &level) const;
  double DecidedShortfall() const;
  bool Tighten(Level &level, Score &bound);
  bool PruneUnsupported(Level &level, int colour);
  void PruneNotApart(Level &level, int colour, int index, int partner);
  Score LowerBound(Level &level, std::array<double, kColourCount> &leastAdded);
  bool PruneByBound(Level &level, const Score &bound,
                    const std::array<double, kColourCount> &leastAdded, bool &changed);
  double LeastShortfall(const Edge &edge, int colour, const LuminanceTerms &luminance, int low,
                        int high) const;
  void PlanForest(const Level &level);
  void PassUp(const Level &level, int child);
  double ForestBound(const Level &level);
  bool PruneRoots(Level &level, const Score &bound, double forest, bool &changed);
  bool InGraph(int colour) const;
  void PlanGraph(const Level &level, Graph &graph);
  double GraphBound(const Level &level);
  void ChooseSplit(const Level &level, const Graph &graph, const MinPlusResult &least);
  double BoxTerm(const std::vector<int> &rules, int one, int other, const Bucket &ones,
                 const Bucket &others) const;
  void FillGraphBuckets(const Level &level, int colour, const std::vector<int> &values, int count);
  void DescendSplit(int depth, int colour, bool lowerFirst);
  Score StartingScore() const;
  void Polish();
  bool KeepsHardRules(int colour) const;
  int ValueOf(int colour) const;
  Score Current() const;
  bool ConstantsKeepTheirRules() const;
  FixOutcome Outcome(bool fullFixOnly) const;

  // The problem, as the search reads it.
  ContrastRule rule_;
  std::array<std::vector<Candidate>, kColourCount> candidates_;  // cheapest first
  std::array<std::vector<int>, kColourCount> given_;  // each candidate's number in the problem
  std::array<bool, kColourCount> movable_{};
  std::vector<Constraint> constraints_;
  std::array<std::vector<std::pair<int, int>>, kColourCount> links_, softLinks_;
  std::array<int, kColourCount> softPairs_{};
  std::vector<int> apartOrder_;  // per apartness rule, the order between its colours, or -1
  double fixedShortfall_ = 0;    // of judged pairs of a colour on itself, which nothing changes
  long totalBudget_;
  bool cheapestKeepsRules_, fullFixOnly_;

  // One pass of the search.
  Pass pass_ = Pass::kFullFix;
  long budget_ = 0, work_ = 0;
  bool outOfBudget_ = false, found_ = false;
  bool firstOnly_, recorded_ = false;  // the pass ends at its first set; it found one
  double relaxed_ = 0;    // the share by which a full-fix pass lowers the judged pairs' thresholds
  double lowered_ = 0;    // and the amount, in the rule's unit
  bool reached_ = false;  // the pass reached a set, better or not
  std::vector<Level> levels_;
  std::array<int, kColourCount> value_{}, best_{};
  std::array<bool, kColourCount> assigned_{};
  Score bestScore_{INFINITY, INFINITY}, rootBound_;
  std::array<std::vector<double>, kColourCount> adds_;

  // A second bound on the shortfall, the forest's: the open colours joined by soft pairs form
  // a graph, of which it takes a spanning forest. A colour's term for each value left (by
  // place in its list) is its shortfall with the assigned colours, plus per child the least
  // the child's term and their pairs can add with it (over the child's values in luminance
  // buckets, each at its least term and its best end), plus each pair off the forest at the
  // best its partner's range allows; the roots' least terms add up to the bound. Where the
  // owners' bound counts a pair with a partner that is free to suit it, the forest's makes
  // the partner pay for it with its other pairs.
  std::vector<Edge> edges_;
  std::array<std::vector<std::pair<int, int>>, kColourCount> edgesOf_;  // (edge, partner)
  std::array<std::vector<double>, kColourCount> term_;
  std::array<int, kColourCount> parent_{}, parentEdge_{};
  std::array<std::vector<int>, kColourCount> offForest_;
  std::vector<int> forestOrder_;  // parents before children
  std::array<double, kColourCount> rootLeast_{};
  std::vector<int> edgeSeen_;
  int edgeStamp_ = 0;
  std::vector<Bucket> buckets_;

  // A third bound, the judged graph's, which sees its cycles: each open colour's values left
  // in a few luminance buckets, each pair's term for two buckets its least shortfall over
  // them, and the least sum over every colour's bucket found exactly by eliminating one
  // colour at a time. The colour whose buckets are widest is split in halves by luminance.
  std::array<std::vector<Bucket>, kColourCount> graphBuckets_;
  std::array<int, kColourCount> graphVariable_{};
  int splitColour_ = -1;
  bool splitLowerFirst_ = true;
};

}  // namespace zoreva
