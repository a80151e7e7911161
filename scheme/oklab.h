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
LinearRgb LinearOfOklab(const Oklab &colour);
Oklab OklabOf(Rgb colour);

Oklch ToOklch(const Oklab &colour);
Oklab ToOklab(const Oklch &colour);

bool InSrgbGamut(const LinearRgb &colour);
// The 8-bit sRGB component of a linear-light value, as the transfer curve rounds it.
std::uint8_t ComponentOfLinear(double linear);
// The 8-bit colour nearest to an in-gamut OKLab colour; nothing when it is out of the gamut.
std::optional<Rgb> RgbOf(const Oklab &colour);

// ΔE in OKLab: the Euclidean distance, about 0.01 for a just noticeable difference.
double OklabDistance(Rgb one, Rgb other);

}  // namespace zoreva
