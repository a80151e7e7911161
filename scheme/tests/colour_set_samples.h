// Colour sets the format tests share: the reference scheme that every fixture named
// reference.* holds, random sets for round trips, and fixture files by their path.
#pragma once

#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "scheme/colour_set.h"

namespace zoreva {

inline ColourSet ReferenceScheme() {
  constexpr std::array<const char *, kColourCount> kAnsi = {
      "#101112", "#c0392b", "#27ae60", "#d4ac0d", "#2e86c1", "#8e44ad", "#17a589", "#bdc3c7",
      "#566573", "#e74c3c", "#58d68d", "#f7dc6f", "#5dade2", "#bb8fce", "#48c9b0", "#fdfefe"};
  std::array<Rgb, kColourCount> ansi;
  for (int i = 0; i < kColourCount; ++i) ansi[i] = *ParseHex(kAnsi[i]);
  return FromAnsiOrder(ansi);
}

inline ColourSet RandomColourSet(std::mt19937 &random) {
  std::uniform_int_distribution<int> component(0, 255);
  ColourSet set;
  for (Rgb &colour : set.colours)
    colour = {static_cast<std::uint8_t>(component(random)),
              static_cast<std::uint8_t>(component(random)),
              static_cast<std::uint8_t>(component(random))};
  return set;
}

// The bytes of a fixture, by its path under the fixtures folder; empty when it is missing.
inline std::string FixtureBytes(const std::string &path) {
  std::ifstream file(std::string(ZOREVA_SCHEME_FIXTURES) + "/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace zoreva
