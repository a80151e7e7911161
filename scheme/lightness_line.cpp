#include "scheme/lightness_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>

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

// Where the line leaves the gamut at each of some lightnesses: the most chroma the gamut holds
// there, bisected between none and the colour's own. Each bisection is a chain of tests that
// each wait for the last; several side by side keep the processor busy.
void BisectGamutEnds(const HueLine &line, std::span<const double> lightnesses,
                     std::span<double> inside) {
  constexpr std::size_t kSideBySide = 8;
  for (std::size_t first = 0; first < lightnesses.size(); first += kSideBySide) {
    const std::size_t count = std::min(kSideBySide, lightnesses.size() - first);
    std::array<double, kSideBySide> lightness{}, in{}, out{};
    for (std::size_t lane = 0; lane < kSideBySide; ++lane) {
      lightness[lane] = lightnesses[first + std::min(lane, count - 1)];
      out[lane] = line.chroma;
    }
    for (int step = 0; step < kChromaSearchSteps; ++step)
      for (std::size_t lane = 0; lane < kSideBySide; ++lane) {
        const double middle = (in[lane] + out[lane]) / 2;
        const bool holds = InSrgbGamut(LinearOfOklab(line.At(lightness[lane], middle)));
        in[lane] = holds ? middle : in[lane];
        out[lane] = holds ? out[lane] : middle;
      }
    std::copy_n(in.begin(), count, inside.begin() + static_cast<std::ptrdiff_t>(first));
  }
}

}  // namespace

std::vector<LinePoint> LightnessLinePoints(Rgb colour, int steps) {
  const Oklab lab = OklabOf(colour);
  const Oklch origin = ToOklch(lab);
  const HueLine hue{origin.chroma, std::cos(origin.hue), std::sin(origin.hue)};
  std::vector<LinePoint> line{{colour, lab}};
  line.reserve(static_cast<std::size_t>(steps) + 2);
  // Each step's colour at the colour's own chroma, or where the gamut ends sooner.
  std::vector<std::optional<Rgb>> reached(static_cast<std::size_t>(steps) + 1);
  std::vector<double> beyond;  // the lightnesses where the gamut ends sooner
  std::vector<std::size_t> beyondSteps;
  for (int step = 0; step <= steps; ++step) {
    const double lightness = static_cast<double>(step) / steps;
    if (!(reached[step] = RgbOf(hue.At(lightness, hue.chroma)))) {
      beyond.push_back(lightness);
      beyondSteps.push_back(step);
    }
  }
  std::vector<double> ends(beyond.size());
  BisectGamutEnds(hue, beyond, ends);
  for (std::size_t i = 0; i < beyond.size(); ++i)
    reached[beyondSteps[i]] = RgbOf(hue.At(beyond[i], ends[i]));
  for (const std::optional<Rgb> &step : reached)
    // Neighbouring steps often round to the same colour, which the line holds once anyway.
    if (step && *step != line.back().colour) line.push_back({*step, OklabOf(*step)});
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

namespace {

// The lines kept, by colour and steps, and the order they were made in, the oldest first out.
struct KeptLines {
  std::mutex mutex;
  std::unordered_map<std::uint64_t, SharedLine> lines;
  std::deque<std::uint64_t> made;
};

}  // namespace

SharedLine KeptLightnessLine(Rgb colour, int steps) {
  static KeptLines kept;
  const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(steps)) << 24 |
                            std::uint64_t{colour.red} << 16 | std::uint64_t{colour.green} << 8 |
                            colour.blue;
  {
    const std::lock_guard lock(kept.mutex);
    if (const auto found = kept.lines.find(key); found != kept.lines.end()) return found->second;
  }
  // Made outside the lock; who makes the same line meanwhile makes the same colours.
  SharedLine line =
      std::make_shared<const std::vector<LinePoint>>(LightnessLinePoints(colour, steps));
  const std::lock_guard lock(kept.mutex);
  const auto [at, added] = kept.lines.try_emplace(key, std::move(line));
  if (added) {
    kept.made.push_back(key);
    if (kept.made.size() > kKeptLines) {
      kept.lines.erase(kept.made.front());
      kept.made.pop_front();
    }
  }
  return at->second;
}

std::vector<Rgb> LightnessLine(Rgb colour, int steps) {
  const SharedLine line = KeptLightnessLine(colour, steps);
  std::vector<Rgb> colours;
  colours.reserve(line->size());
  for (const LinePoint &point : *line) colours.push_back(point.colour);
  return colours;
}

}  // namespace zoreva
