// The least sum of small terms over variables with a few values each, exactly, by eliminating
// one variable at a time (bucket elimination): each step replaces the terms that name a
// variable by one term over their other variables, the least over its values. Its cost grows
// with the product of the sizes of the variables that meet in one step, which an order that
// eliminates the variables with fewest neighbours first keeps small on sparse graphs.
#pragma once

#include <cstdint>
#include <vector>

namespace zoreva {

struct MinPlusProblem {
  struct Pair {
    int one, other;
    std::vector<double> table;  // [value of one * size of other + value of other]
  };
  std::vector<int> sizes;                   // per variable, its number of values (at least 1)
  std::vector<std::vector<double>> single;  // per variable, a term per value
  std::vector<Pair> pairs;
};

struct MinPlusResult {
  double least = 0;
  std::vector<int> argmin;  // per variable, its value in one assignment that reaches `least`
  std::int64_t cells = 0;   // the table cells the steps filled: their cost
};

// Variables in the order they are eliminated: the one with the fewest neighbours left first
// (ties to the smaller product of its neighbours' sizes), which joins its neighbours.
std::vector<int> EliminationOrder(const MinPlusProblem &problem);

// The cells `MinimisePlus` fills in that order, without filling them (held at 2^40).
std::int64_t EliminationCells(const MinPlusProblem &problem, const std::vector<int> &order);

MinPlusResult MinimisePlus(const MinPlusProblem &problem, const std::vector<int> &order);

}  // namespace zoreva
