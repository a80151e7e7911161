#include "scheme/min_plus_elimination.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zoreva {

namespace {

// A term over a few variables: its table is indexed by their values, the last fastest.
struct Term {
  std::vector<int> scope;
  std::vector<double> table;
};

// One elimination step, kept to recover an assignment: per cell of the new term, the
// eliminated variable's best value.
struct Step {
  int variable;
  std::vector<int> scope;
  std::vector<int> best;
};

using Neighbours = std::vector<std::uint64_t>;

Neighbours NeighboursOf(const MinPlusProblem &problem) {
  Neighbours neighbours(problem.sizes.size(), 0);
  for (const MinPlusProblem::Pair &pair : problem.pairs) {
    neighbours[pair.one] |= std::uint64_t{1} << pair.other;
    neighbours[pair.other] |= std::uint64_t{1} << pair.one;
  }
  return neighbours;
}

// Held at kTooManyCells, far beyond any table worth filling, so that it never overflows.
constexpr std::int64_t kTooManyCells = std::int64_t{1} << 40;

std::int64_t ProductOfSizes(const MinPlusProblem &problem, std::uint64_t variables) {
  std::int64_t product = 1;
  for (int variable = 0; variable < static_cast<int>(problem.sizes.size()); ++variable)
    if (variables >> variable & 1)
      product = std::min(kTooManyCells, product * problem.sizes[variable]);
  return product;
}

// Joins a variable's neighbours to one another and takes it out of the graph.
void Eliminate(Neighbours &neighbours, int variable) {
  const std::uint64_t joined = neighbours[variable];
  for (int other = 0; other < static_cast<int>(neighbours.size()); ++other) {
    if (!(joined >> other & 1)) continue;
    neighbours[other] |= joined;
    neighbours[other] &= ~(std::uint64_t{1} << other | std::uint64_t{1} << variable);
  }
  neighbours[variable] = 0;
}

std::vector<int> StridesOf(const MinPlusProblem &problem, const std::vector<int> &scope) {
  std::vector<int> strides(scope.size());
  int stride = 1;
  for (std::size_t i = scope.size(); i-- > 0;) {
    strides[i] = stride;
    stride *= problem.sizes[scope[i]];
  }
  return strides;
}

// Replaces the terms that name `variable` by their least sum over its values.
Step EliminateTerms(const MinPlusProblem &problem, std::vector<Term> &terms, int variable,
                    std::int64_t &cells) {
  std::vector<Term> joined;
  std::vector<int> scope;
  for (auto term = terms.begin(); term != terms.end();) {
    if (std::find(term->scope.begin(), term->scope.end(), variable) == term->scope.end()) {
      ++term;
      continue;
    }
    for (int other : term->scope)
      if (other != variable && std::find(scope.begin(), scope.end(), other) == scope.end())
        scope.push_back(other);
    joined.push_back(std::move(*term));
    term = terms.erase(term);
  }
  std::sort(scope.begin(), scope.end());
  // Per joined term, its stride for each variable of the new scope and for the eliminated one.
  std::vector<std::vector<int>> strides(joined.size(), std::vector<int>(scope.size(), 0));
  std::vector<int> own(joined.size(), 0);
  for (std::size_t t = 0; t < joined.size(); ++t) {
    const std::vector<int> termStrides = StridesOf(problem, joined[t].scope);
    for (std::size_t i = 0; i < joined[t].scope.size(); ++i) {
      const int other = joined[t].scope[i];
      if (other == variable) {
        own[t] = termStrides[i];
        continue;
      }
      strides[t][std::find(scope.begin(), scope.end(), other) - scope.begin()] = termStrides[i];
    }
  }
  Term result{scope, {}};
  long size = 1;
  for (int other : scope) size *= problem.sizes[other];
  result.table.assign(size, INFINITY);
  Step step{variable, scope, std::vector<int>(size, 0)};
  std::vector<int> digits(scope.size(), 0), base(joined.size(), 0);
  const int values = problem.sizes[variable];
  for (long cell = 0; cell < size; ++cell) {
    for (int value = 0; value < values; ++value) {
      double sum = 0;
      for (std::size_t t = 0; t < joined.size(); ++t)
        sum += joined[t].table[base[t] + value * own[t]];
      if (sum < result.table[cell]) {
        result.table[cell] = sum;
        step.best[cell] = value;
      }
    }
    for (std::size_t d = scope.size(); d-- > 0;) {  // the next cell: the last digit fastest
      for (std::size_t t = 0; t < joined.size(); ++t) base[t] += strides[t][d];
      if (++digits[d] < problem.sizes[scope[d]]) break;
      for (std::size_t t = 0; t < joined.size(); ++t) base[t] -= strides[t][d] * digits[d];
      digits[d] = 0;
    }
  }
  cells += size * values;
  terms.push_back(std::move(result));
  return step;
}

}  // namespace

std::vector<int> EliminationOrder(const MinPlusProblem &problem) {
  Neighbours neighbours = NeighboursOf(problem);
  const int count = static_cast<int>(problem.sizes.size());
  std::vector<bool> done(count, false);
  std::vector<int> order;
  while (static_cast<int>(order.size()) < count) {
    int chosen = -1;
    for (int variable = 0; variable < count; ++variable) {
      if (done[variable]) continue;
      if (chosen < 0) {
        chosen = variable;
        continue;
      }
      const int degree = std::popcount(neighbours[variable]),
                least = std::popcount(neighbours[chosen]);
      if (degree < least || (degree == least && ProductOfSizes(problem, neighbours[variable]) <
                                                    ProductOfSizes(problem, neighbours[chosen])))
        chosen = variable;
    }
    done[chosen] = true;
    order.push_back(chosen);
    Eliminate(neighbours, chosen);
  }
  return order;
}

std::int64_t EliminationCells(const MinPlusProblem &problem, const std::vector<int> &order) {
  Neighbours neighbours = NeighboursOf(problem);
  std::int64_t cells = 0;
  for (int variable : order) {
    cells = std::min(kTooManyCells, cells + ProductOfSizes(problem, neighbours[variable]) *
                                                problem.sizes[variable]);
    Eliminate(neighbours, variable);
  }
  return cells;
}

MinPlusResult MinimisePlus(const MinPlusProblem &problem, const std::vector<int> &order) {
  std::vector<Term> terms;
  for (int variable = 0; variable < static_cast<int>(problem.sizes.size()); ++variable) {
    Term single{{variable}, std::vector<double>(problem.sizes[variable], 0)};
    if (variable < static_cast<int>(problem.single.size()) && !problem.single[variable].empty())
      single.table = problem.single[variable];
    terms.push_back(std::move(single));
  }
  // A pair given with its variables the other way round goes in with its table turned over.
  for (const MinPlusProblem::Pair &pair : problem.pairs) {
    if (pair.one < pair.other) {
      terms.push_back({{pair.one, pair.other}, pair.table});
      continue;
    }
    const int rows = problem.sizes[pair.one], columns = problem.sizes[pair.other];
    Term turned{{pair.other, pair.one}, std::vector<double>(pair.table.size())};
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column)
        turned.table[column * rows + row] = pair.table[row * columns + column];
    terms.push_back(std::move(turned));
  }
  MinPlusResult result;
  std::vector<Step> steps;
  for (int variable : order)
    steps.push_back(EliminateTerms(problem, terms, variable, result.cells));
  for (const Term &term : terms) result.least += term.table.front();  // no variables left
  result.argmin.assign(problem.sizes.size(), 0);
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    long cell = 0;
    for (int other : step->scope) cell = cell * problem.sizes[other] + result.argmin[other];
    result.argmin[step->variable] = step->best[cell];
  }
  return result;
}

}  // namespace zoreva
