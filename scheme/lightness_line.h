// A colour's lightness line: the 8-bit colours it reaches by moving in OKLCH lightness alone,
// its hue kept and its chroma kept unless the sRGB gamut holds less at that lightness. The fix
// and the twin choose each colour's candidates from it.
#pragma once

#include <vector>

#include "scheme/colour.h"
#include "scheme/oklab.h"

namespace zoreva {

// Lightness steps from black to white on each colour's line.
inline constexpr int kLightnessSteps = 800;

struct LinePoint {
  Rgb colour;
  Oklab lab;  // OklabOf(colour)
};

// The 8-bit colours a colour reaches by lightness moves alone, from black to white, darkest
// first (colours of the same lightness in Rgb order); the colour itself among them.
std::vector<LinePoint> LightnessLinePoints(Rgb colour, int steps = kLightnessSteps);
std::vector<Rgb> LightnessLine(Rgb colour, int steps = kLightnessSteps);

}  // namespace zoreva
