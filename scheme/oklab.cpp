#include "scheme/oklab.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "scheme/colour_space.h"

namespace zoreva {

namespace {

// Every search converts each candidate of each colour: the transfer curve's values at the 256
// components, and where each 8-bit component begins, are made once.
double LinearComponent(std::uint8_t component) {
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = SrgbToLinear(i / 255.0);
    return table;
  }();
  return linear[component];
}

// The linear light at which each component from 1 to 255 begins: where the encoded value
// reaches component - 0.5 of 255. A component farther than kEdgeMargin from every edge is
// told by the edges alone; the curve's rounding errors are ten thousand times smaller than
// what the margin moves the encoded value (at least 0.44e-9, the curve's least slope).
constexpr double kEdgeMargin = 1e-9;

// The edges, and per 1/4096 of linear light the first edge above its start, where a search
// of at most three edges begins (the edges lie at least 1/3295 apart).
struct ComponentEdges {
  static constexpr int kCells = 4096;
  std::array<double, 255> edges{};
  std::array<std::uint8_t, kCells + 1> firstAbove{};
};

const ComponentEdges &Edges() {
  static const ComponentEdges made = [] {
    ComponentEdges table;
    for (int i = 0; i < 255; ++i) table.edges[i] = SrgbToLinear((i + 0.5) / 255);
    for (int cell = 0; cell <= ComponentEdges::kCells; ++cell)
      table.firstAbove[cell] = static_cast<std::uint8_t>(
          std::upper_bound(table.edges.begin(), table.edges.end(),
                           static_cast<double>(cell) / ComponentEdges::kCells) -
          table.edges.begin());
    return table;
  }();
  return made;
}

}  // namespace

std::uint8_t ComponentOfLinear(double linear) {
  if (!(linear > 0)) return 0;  // also NaN
  if (linear >= 1) return 255;
  const ComponentEdges &table = Edges();
  const std::array<double, 255> &edges = table.edges;
  std::size_t reached = table.firstAbove[static_cast<int>(linear * ComponentEdges::kCells)];
  while (reached < edges.size() && edges[reached] <= linear) ++reached;
  if ((reached > 0 && linear - edges[reached - 1] < kEdgeMargin) ||
      (reached < edges.size() && edges[reached] - linear < kEdgeMargin))
    return ComponentFromUnit(LinearToSrgb(linear));
  return static_cast<std::uint8_t>(reached);
}

Oklab OklabOfLinear(const LinearRgb &c) {
  const double l = std::cbrt(0.4122214708 * c.red + 0.5363325363 * c.green + 0.0514459929 * c.blue);
  const double m = std::cbrt(0.2119034982 * c.red + 0.6806995451 * c.green + 0.1073969566 * c.blue);
  const double s = std::cbrt(0.0883024619 * c.red + 0.2817188376 * c.green + 0.6299787005 * c.blue);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Oklab OklabOf(Rgb colour) {
  return OklabOfLinear(
      {LinearComponent(colour.red), LinearComponent(colour.green), LinearComponent(colour.blue)});
}

Oklch ToOklch(const Oklab &c) { return {c.lightness, std::hypot(c.a, c.b), std::atan2(c.b, c.a)}; }

Oklab ToOklab(const Oklch &c) {
  return {c.lightness, c.chroma * std::cos(c.hue), c.chroma * std::sin(c.hue)};
}

std::optional<Rgb> RgbOf(const Oklab &colour) {
  const LinearRgb linear = LinearOfOklab(colour);
  if (!InSrgbGamut(linear)) return std::nullopt;
  return Rgb{ComponentOfLinear(linear.red), ComponentOfLinear(linear.green),
             ComponentOfLinear(linear.blue)};
}

double OklabDistance(Rgb one, Rgb other) {
  const Oklab a = OklabOf(one), b = OklabOf(other);
  return std::sqrt((a.lightness - b.lightness) * (a.lightness - b.lightness) +
                   (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace zoreva
