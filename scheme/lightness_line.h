// A colour's lightness line: the 8-bit colours it reaches by moving in OKLCH lightness alone,
// its hue kept and its chroma kept unless the sRGB gamut holds less at that lightness. The fix
// and the twin choose each colour's candidates from it.
#pragma once

#include <memory>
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

// The same line, made once while it is in use: the fix and the twin of a scheme, and schemes
// of the same colours, share it. The last kKeptLines lines made are kept (about 17 KB each);
// safe on many threads at once.
inline constexpr std::size_t kKeptLines = 1024;
using SharedLine = std::shared_ptr<const std::vector<LinePoint>>;
SharedLine KeptLightnessLine(Rgb colour, int steps = kLightnessSteps);

// The kept line's colours.
std::vector<Rgb> LightnessLine(Rgb colour, int steps = kLightnessSteps);

}  // namespace zoreva
