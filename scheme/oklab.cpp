#include "scheme/oklab.h"

#include <cmath>

#include "scheme/colour_space.h"

namespace zoreva {

namespace {

// The gamut test allows for the rounding of the conversion matrices.
constexpr double kGamutSlack = 1e-6;

double LinearComponent(std::uint8_t component) { return SrgbToLinear(component / 255.0); }

}  // namespace

Oklab OklabOfLinear(const LinearRgb &c) {
  const double l = std::cbrt(0.4122214708 * c.red + 0.5363325363 * c.green + 0.0514459929 * c.blue);
  const double m = std::cbrt(0.2119034982 * c.red + 0.6806995451 * c.green + 0.1073969566 * c.blue);
  const double s = std::cbrt(0.0883024619 * c.red + 0.2817188376 * c.green + 0.6299787005 * c.blue);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

LinearRgb LinearOfOklab(const Oklab &c) {
  auto cube = [](double v) { return v * v * v; };
  const double l = cube(c.lightness + 0.3963377774 * c.a + 0.2158037573 * c.b);
  const double m = cube(c.lightness - 0.1055613458 * c.a - 0.0638541728 * c.b);
  const double s = cube(c.lightness - 0.0894841775 * c.a - 1.2914855480 * c.b);
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

Oklab OklabOf(Rgb colour) {
  return OklabOfLinear(
      {LinearComponent(colour.red), LinearComponent(colour.green), LinearComponent(colour.blue)});
}

Oklch ToOklch(const Oklab &c) { return {c.lightness, std::hypot(c.a, c.b), std::atan2(c.b, c.a)}; }

Oklab ToOklab(const Oklch &c) {
  return {c.lightness, c.chroma * std::cos(c.hue), c.chroma * std::sin(c.hue)};
}

bool InSrgbGamut(const LinearRgb &c) {
  auto inside = [](double v) { return v >= -kGamutSlack && v <= 1 + kGamutSlack; };
  return inside(c.red) && inside(c.green) && inside(c.blue);
}

std::optional<Rgb> RgbOf(const Oklab &colour) {
  const LinearRgb linear = LinearOfOklab(colour);
  if (!InSrgbGamut(linear)) return std::nullopt;
  return Rgb{ComponentFromUnit(LinearToSrgb(linear.red)),
             ComponentFromUnit(LinearToSrgb(linear.green)),
             ComponentFromUnit(LinearToSrgb(linear.blue))};
}

double OklabDistance(Rgb one, Rgb other) {
  const Oklab a = OklabOf(one), b = OklabOf(other);
  return std::sqrt((a.lightness - b.lightness) * (a.lightness - b.lightness) +
                   (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace zoreva
