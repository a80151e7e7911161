#include "scheme/lightness_line.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zoreva {

namespace {

constexpr int kChromaSearchSteps = 18;

// The colour at a lightness on the line through `origin`: its hue, its chroma or, where the
// gamut ends sooner, the most chroma the gamut holds there.
struct HueLine {
  double chroma, cosine, sine;
  Oklab At(double lightness, double chroma) const {
    return {lightness, chroma * cosine, chroma * sine};
  }
};

std::optional<Rgb> OnLine(const HueLine &line, double lightness) {
  if (auto exact = RgbOf(line.At(lightness, line.chroma))) return exact;
  double inside = 0, outside = line.chroma;
  for (int step = 0; step < kChromaSearchSteps; ++step) {
    const double middle = (inside + outside) / 2;
    (InSrgbGamut(LinearOfOklab(line.At(lightness, middle))) ? inside : outside) = middle;
  }
  return RgbOf(line.At(lightness, inside));
}

}  // namespace

std::vector<LinePoint> LightnessLinePoints(Rgb colour, int steps) {
  const Oklab lab = OklabOf(colour);
  const Oklch origin = ToOklch(lab);
  const HueLine hue{origin.chroma, std::cos(origin.hue), std::sin(origin.hue)};
  std::vector<LinePoint> line{{colour, lab}};
  line.reserve(static_cast<std::size_t>(steps) + 2);
  for (int step = 0; step <= steps; ++step) {
    const std::optional<Rgb> reached = OnLine(hue, static_cast<double>(step) / steps);
    // Neighbouring steps often round to the same colour, which the line holds once anyway.
    if (reached && *reached != line.back().colour) line.push_back({*reached, OklabOf(*reached)});
  }
  // The same colour has the same lightness: its copies end up neighbours.
  std::sort(line.begin(), line.end(), [](const LinePoint &one, const LinePoint &other) {
    return one.lab.lightness != other.lab.lightness ? one.lab.lightness < other.lab.lightness
                                                    : one.colour < other.colour;
  });
  line.erase(std::unique(line.begin(), line.end(),
                         [](const LinePoint &one, const LinePoint &other) {
                           return one.colour == other.colour;
                         }),
             line.end());
  return line;
}

std::vector<Rgb> LightnessLine(Rgb colour, int steps) {
  std::vector<Rgb> colours;
  for (const LinePoint &point : LightnessLinePoints(colour, steps)) colours.push_back(point.colour);
  return colours;
}

}  // namespace zoreva
