// Eliminating one variable at a time against trying every assignment, on seeded random
// graphs: cycles, cliques, a variable of one value, and terms that forbid a value outright.
#include "scheme/min_plus_elimination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zoreva {

namespace {

double SumOf(const MinPlusProblem &problem, const std::vector<int> &values) {
  double sum = 0;
  for (std::size_t variable = 0; variable < problem.sizes.size(); ++variable)
    sum += problem.single[variable][values[variable]];
  for (const MinPlusProblem::Pair &pair : problem.pairs)
    sum += pair.table[values[pair.one] * problem.sizes[pair.other] + values[pair.other]];
  return sum;
}

double EveryAssignment(const MinPlusProblem &problem) {
  std::vector<int> values(problem.sizes.size(), 0);
  double least = INFINITY;
  for (bool more = true; more;) {
    least = std::min(least, SumOf(problem, values));
    more = false;
    for (std::size_t variable = 0; variable < values.size(); ++variable) {
      if (++values[variable] < problem.sizes[variable]) {
        more = true;
        break;
      }
      values[variable] = 0;
    }
  }
  return least;
}

MinPlusProblem RandomProblem(std::mt19937 &random, int variables, double density) {
  std::uniform_int_distribution<int> size(1, 4);
  std::uniform_real_distribution<double> term(0, 1);
  MinPlusProblem problem;
  for (int variable = 0; variable < variables; ++variable) {
    problem.sizes.push_back(size(random));
    problem.single.emplace_back();
    for (int value = 0; value < problem.sizes.back(); ++value)
      problem.single.back().push_back(term(random));
  }
  for (int one = 0; one < variables; ++one)
    for (int other = 0; other < variables; ++other) {
      if (one == other || term(random) >= density) continue;
      MinPlusProblem::Pair pair{one, other, {}};  // both ways round, and some twice
      for (int cell = 0; cell < problem.sizes[one] * problem.sizes[other]; ++cell)
        pair.table.push_back(term(random) < 0.1 ? INFINITY : term(random));
      problem.pairs.push_back(std::move(pair));
    }
  return problem;
}

}  // namespace

TEST(MinPlusEliminationTest, FindsTheLeastSumOfEveryAssignmentAndAnAssignmentThatReachesIt) {
  std::mt19937 random(9);
  for (const double density : {0.15, 0.4, 1.0}) {
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE(testing::Message() << "density " << density << ", round " << round);
      const MinPlusProblem problem = RandomProblem(random, 2 + round % 6, density);
      const std::vector<int> order = EliminationOrder(problem);
      const MinPlusResult result = MinimisePlus(problem, order);
      const double expected = EveryAssignment(problem);
      if (std::isinf(expected)) {
        EXPECT_TRUE(std::isinf(result.least));
        continue;
      }
      EXPECT_NEAR(result.least, expected, 1e-12);
      EXPECT_NEAR(SumOf(problem, result.argmin), expected, 1e-12);
      EXPECT_EQ(result.cells, EliminationCells(problem, order));
    }
  }
}

// On the judged pairs' graph (16 colours of three values) no step of the order fills more
// than 3^5 cells, where the reverse order fills more; any order gives the same least sum.
TEST(MinPlusEliminationTest, AnOrderOfFewNeighboursFirstKeepsTheJudgedGraphsStepsSmall) {
  const int edges[][2] = {{1, 15}, {1, 14}, {1, 7},  {0, 7},  {4, 7}, {4, 15}, {0, 3}, {8, 15},
                          {0, 14}, {0, 2},  {2, 14}, {4, 14}, {3, 4}, {1, 4},  {1, 3}, {2, 7}};
  std::mt19937 random(4);
  std::uniform_real_distribution<double> term(0, 1);
  MinPlusProblem problem;
  problem.sizes.assign(16, 3);
  problem.single.assign(16, {0, 0, 0});
  for (const auto &[one, other] : edges) {
    MinPlusProblem::Pair pair{one, other, {}};
    for (int cell = 0; cell < 9; ++cell) pair.table.push_back(term(random));
    problem.pairs.push_back(std::move(pair));
  }
  const std::vector<int> order = EliminationOrder(problem);
  std::vector<int> reversed(order.rbegin(), order.rend());
  EXPECT_LE(EliminationCells(problem, order), 16 * 3 * 243);  // at most 3^5 cells a step
  EXPECT_GT(EliminationCells(problem, reversed), EliminationCells(problem, order));
  EXPECT_NEAR(MinimisePlus(problem, order).least, MinimisePlus(problem, reversed).least, 1e-12);
}

}  // namespace zoreva
