// The search against every combination of a few colours' values given by the caller, as the
// twin gives them: the same least shortfall, then the same least cost, under hard rules that
// cut some combinations.
#include "scheme/contrast_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zoreva {

namespace {

struct Best {
  double shortfall = INFINITY, cost = INFINITY;
};

bool Keeps(const ContrastSearchProblem &problem, const ColourSet &set) {
  for (const auto &[one, other] : problem.apart)
    if (OklabDistance(set.colours[one], set.colours[other]) < kJustNoticeable) return false;
  for (const auto &[one, other] : problem.lighter)
    if (!(OklabOf(set.colours[one]).lightness > OklabOf(set.colours[other]).lightness))
      return false;
  for (const PairContrast &pair : JudgeContrast(set, problem.judged, problem.rule).Failing())
    if (std::find(problem.keep.begin(), problem.keep.end(), pair.pair) != problem.keep.end())
      return false;
  return true;
}

Best Exhaustive(const ContrastSearchProblem &problem, std::span<const int> moving) {
  Best best;
  std::array<int, kColourCount> chosen{};
  for (bool more = true; more;) {
    ColourSet set;
    double cost = 0;
    for (int i = 0; i < kColourCount; ++i) {
      set.colours[i] = problem.candidates[i][chosen[i]].colour;
      cost += problem.candidates[i][chosen[i]].cost;
    }
    if (Keeps(problem, set)) {
      double shortfall = 0;
      for (const PairContrast &pair : JudgeContrast(set, problem.judged, problem.rule).Failing())
        shortfall += pair.Shortfall();
      if (shortfall < best.shortfall - 1e-9 ||
          (std::fabs(shortfall - best.shortfall) <= 1e-9 && cost < best.cost))
        best = {shortfall, cost};
    }
    more = false;
    for (int colour : moving) {
      if (++chosen[colour] < static_cast<int>(problem.candidates[colour].size())) {
        more = true;
        break;
      }
      chosen[colour] = 0;
    }
  }
  return best;
}

// The search's answer is exact: the least shortfall, then the least cost, of every combination.
void ExpectTheOptimumOfEveryCombination(const ContrastSearchProblem &problem,
                                        std::span<const int> moving) {
  const Best expected = Exhaustive(problem, moving);
  const ContrastSearchResult answer = ContrastSearch(problem).Run();
  ASSERT_EQ(answer.found, std::isfinite(expected.cost));
  if (!answer.found) return;
  EXPECT_NE(answer.outcome, FixOutcome::kBestWithinBudget);
  EXPECT_NEAR(answer.shortfall, expected.shortfall, 1e-9);
  EXPECT_NEAR(answer.cost, expected.cost, 1e-9);
  EXPECT_EQ(answer.outcome == FixOutcome::kFullFix, expected.shortfall == 0);
}

TEST(ContrastSearchTest, FindsTheSameOptimumAsTryingEveryCombinationOfGivenValues) {
  std::mt19937 random(32);
  std::uniform_int_distribution<int> component(0, 255);
  const int moving[] = {0, 1, 7, 15};
  for (const ContrastRule &rule : {kWcagRule, kApcaRule}) {
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(round);
      ContrastSearchProblem problem;
      problem.rule = rule;
      for (int colour = 0; colour < kColourCount; ++colour) {
        const int count =
            std::find(std::begin(moving), std::end(moving), colour) != std::end(moving) ? 7 : 1;
        for (int i = 0; i < count; ++i) {
          const Rgb value{static_cast<std::uint8_t>(component(random)),
                          static_cast<std::uint8_t>(component(random)),
                          static_cast<std::uint8_t>(component(random))};
          problem.candidates[colour].push_back({value, i == 0 ? 0 : component(random) / 255.0});
        }
      }
      problem.judged = {{{15, 1}}, {{0, 7}}, {{15, 7}, PairKind::kNonText}, {{7, 1}}, {{1, 7}}};
      problem.apart = {{0, 15}, {1, 7}};
      problem.lighter = {{15, 7}};
      ExpectTheOptimumOfEveryCombination(problem, moving);
    }
  }
}

// Near black and white the lines run out of chroma and crowd together: colours that must stay
// apart and in their order there, with pairs that push them to the end, leave few sets or
// none. The search rules values out before assigning them; it must keep every value some set
// needs, whichever side of its partner the order puts it.
TEST(ContrastSearchTest, ColoursCrowdedAtTheEndsKeepApartAndInOrderAsEveryCombinationShows) {
  std::mt19937 random(32);
  std::uniform_int_distribution<int> tintOf(-6, 6);
  const int moving[] = {0, 7, 8, 15};
  for (const ContrastRule &rule : {kWcagRule, kApcaRule}) {
    for (int round = 0; round < 30; ++round) {
      SCOPED_TRACE(round);
      ContrastSearchProblem problem;
      problem.rule = rule;
      std::uniform_int_distribution<int> dark(0, 40 + round), light(215 - round, 255);
      for (int colour = 0; colour < kColourCount; ++colour) {
        const bool moves =
            std::find(std::begin(moving), std::end(moving), colour) != std::end(moving);
        for (int i = 0; i < (moves ? 7 : 1); ++i) {
          const int grey = colour == 7 || colour == 15 ? light(random)
                           : moves                     ? dark(random)
                                                       : 110 + round;
          const int tint = std::clamp(grey + tintOf(random), 0, 255);
          problem.candidates[colour].push_back(
              {Rgb{static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
                   static_cast<std::uint8_t>(tint)},
               i / 10.0});
        }
      }
      problem.judged = {{{15, 4}}, {{7, 4}}, {{4, 8}}, {{4, 0}}, {{7, 0}}};
      problem.apart = {{15, 7}, {0, 8}, {0, 15}};
      problem.lighter = {{15, 7}, {0, 8}};
      ExpectTheOptimumOfEveryCombination(problem, moving);
    }
  }
}

// The judged graph's bound against the least shortfall of every combination: never above it,
// and equal to it where each colour has few enough values for buckets of one value each and
// every hard rule (a pair that must keep its threshold, two colours apart, an order) joins two
// colours of a judged pair or an order. Many values put several in one bucket.
TEST(ContrastSearchTest, TheGraphsBoundNeverExceedsTheLeastShortfallAndMeetsItOnFewValues) {
  std::mt19937 random(30);
  std::uniform_int_distribution<int> component(0, 255);
  struct Case {
    std::vector<int> moving;
    int values;
    bool exact;
  };
  std::uniform_int_distribution<int> tintOf(-12, 12);
  const Case cases[] = {{{0, 1, 7, 15}, 7, true}, {{0, 7, 15}, 24, false}};
  for (const Case &each : cases) {
    for (const ContrastRule &rule : {kWcagRule, kApcaRule}) {
      int exactlyPositive = 0;
      for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(testing::Message() << each.values << " values, round " << round);
        ContrastSearchProblem problem;
        problem.rule = rule;
        for (int colour = 0; colour < kColourCount; ++colour) {
          const bool moves =
              std::find(each.moving.begin(), each.moving.end(), colour) != each.moving.end();
          // Near-greys, so that colours often come too close to stay apart.
          for (int i = 0; i < (moves ? each.values : 1); ++i) {
            const int grey = component(random), tint = std::clamp(grey + tintOf(random), 0, 255);
            problem.candidates[colour].push_back(
                {Rgb{static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(tint),
                     static_cast<std::uint8_t>(grey)},
                 i / 10.0});
          }
        }
        problem.judged = {{{15, 1}}, {{0, 7}}, {{15, 7}, PairKind::kNonText},
                          {{7, 1}},  {{1, 7}}, {{0, 15}}};
        problem.keep = {{15, 7}};
        problem.apart = {{0, 7}, {1, 7}};
        problem.lighter = {{15, 0}};
        const Best least = Exhaustive(problem, each.moving);
        const double bound = ContrastSearch(problem).ShortfallBound();
        if (std::isinf(least.shortfall)) {
          if (each.exact) {
            EXPECT_TRUE(std::isinf(bound));
          }
          continue;
        }
        EXPECT_LE(bound, least.shortfall + 1e-9);
        if (each.exact) {
          EXPECT_NEAR(bound, least.shortfall, 1e-9);
        }
        exactlyPositive += bound > 0.1;
      }
      EXPECT_GT(exactlyPositive, 5);  // the cases bind: the bound is not merely 0
    }
  }
}

}  // namespace

}  // namespace zoreva
