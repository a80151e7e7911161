// The OKLab perceptual space and its polar form OKLCH, from and to 8-bit sRGB through
// linear light, and the perceptual distance between two colours (ΔE in OKLab).
#pragma once

#include <cstdint>
#include <optional>

#include "scheme/colour.h"

namespace zoreva {

struct Oklab {
  double lightness = 0, a = 0, b = 0;  // lightness 0 (black) .. 1 (white)
};
struct Oklch {
  double lightness = 0, chroma = 0, hue = 0;  // hue in radians, -pi..pi
};
// Linear-light sRGB components; in the gamut when each lies in 0..1.
struct LinearRgb {
  double red = 0, green = 0, blue = 0;
};

Oklab OklabOfLinear(const LinearRgb &colour);
// Inline with the gamut test: a lightness line makes millions of both.
inline LinearRgb LinearOfOklab(const Oklab &c) {
  auto cube = [](double v) { return v * v * v; };
  const double l = cube(c.lightness + 0.3963377774 * c.a + 0.2158037573 * c.b);
  const double m = cube(c.lightness - 0.1055613458 * c.a - 0.0638541728 * c.b);
  const double s = cube(c.lightness - 0.0894841775 * c.a - 1.2914855480 * c.b);
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}
Oklab OklabOf(Rgb colour);

Oklch ToOklch(const Oklab &colour);
Oklab ToOklab(const Oklch &colour);

// The gamut test allows for the rounding of the conversion matrices. Every component is
// tested, with no branch between: a bisection's turns are a coin toss no processor predicts.
inline constexpr double kGamutSlack = 1e-6;
inline bool InSrgbGamut(const LinearRgb &c) {
  auto inside = [](double v) { return v >= -kGamutSlack && v <= 1 + kGamutSlack; };
  return inside(c.red) + inside(c.green) + inside(c.blue) == 3;
}
// The 8-bit sRGB component of a linear-light value, as the transfer curve rounds it.
std::uint8_t ComponentOfLinear(double linear);
// The 8-bit colour nearest to an in-gamut OKLab colour; nothing when it is out of the gamut.
std::optional<Rgb> RgbOf(const Oklab &colour);

// ΔE in OKLab: the Euclidean distance, about 0.01 for a just noticeable difference.
double OklabDistance(Rgb one, Rgb other);

}  // namespace zoreva
