// The lightness line and the conversions under it are made quick with tables; these tests hold
// them to the plain formulas they replace: the same 8-bit colours, in the same order.
#include "scheme/lightness_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <thread>

#include "scheme/colour_space.h"
#include "scheme/oklab.h"
#include "scheme/twin.h"

namespace zoreva {
namespace {

// The plain formulas: the transfer curve at every conversion, a line step by step, sorted.
std::uint8_t PlainComponent(double linear) { return ComponentFromUnit(LinearToSrgb(linear)); }

Oklab PlainOklab(Rgb colour) {
  return OklabOfLinear({SrgbToLinear(colour.red / 255.0), SrgbToLinear(colour.green / 255.0),
                        SrgbToLinear(colour.blue / 255.0)});
}

std::optional<Rgb> PlainRgb(const Oklab &lab) {
  const LinearRgb linear = LinearOfOklab(lab);
  if (!InSrgbGamut(linear)) return std::nullopt;
  return Rgb{PlainComponent(linear.red), PlainComponent(linear.green), PlainComponent(linear.blue)};
}

std::vector<Rgb> PlainLine(Rgb colour, int steps) {
  const Oklab lab = PlainOklab(colour);
  const double chroma = std::hypot(lab.a, lab.b), hue = std::atan2(lab.b, lab.a);
  const double cosine = std::cos(hue), sine = std::sin(hue);
  const auto at = [&](double lightness, double c) {
    return Oklab{lightness, c * cosine, c * sine};
  };
  std::vector<std::pair<double, Rgb>> line{{lab.lightness, colour}};
  for (int step = 0; step <= steps; ++step) {
    const double lightness = static_cast<double>(step) / steps;
    std::optional<Rgb> reached = PlainRgb(at(lightness, chroma));
    if (!reached) {
      double inside = 0, outside = chroma;
      for (int i = 0; i < 18; ++i) {
        const double middle = (inside + outside) / 2;
        (InSrgbGamut(LinearOfOklab(at(lightness, middle))) ? inside : outside) = middle;
      }
      reached = PlainRgb(at(lightness, inside));
    }
    if (reached) line.push_back({PlainOklab(*reached).lightness, *reached});
  }
  std::sort(line.begin(), line.end());
  line.erase(std::unique(line.begin(), line.end()), line.end());
  std::vector<Rgb> colours;
  for (const auto &[lightness, reached] : line) colours.push_back(reached);
  return colours;
}

TEST(ComponentOfLinearTest, RoundsAsTheTransferCurveDoesAtEveryEdgeAndBetween) {
  std::vector<double> values = {-1e-6, -0.0, 0.0, 1e-300, 0.0031308, 1.0, 1 + 1e-6};
  for (int component = 0; component < 255; ++component) {
    // Right at each edge, a few doubles either side of it, and a margin's width away.
    const double edge = SrgbToLinear((component + 0.5) / 255);
    double below = edge, above = edge;
    for (int i = 0; i < 4; ++i) {
      values.insert(values.end(), {below, above});
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 2.0);
    }
    for (double offset : {1e-12, 1e-9, 2e-9, 1e-7})
      values.insert(values.end(), {edge - offset, edge + offset});
  }
  std::mt19937 random(20270104);
  std::uniform_real_distribution<double> linear(-1e-6, 1 + 1e-6);
  for (int i = 0; i < 200000; ++i) values.push_back(linear(random));
  for (double value : values)
    ASSERT_EQ(ComponentOfLinear(value), PlainComponent(value)) << std::hexfloat << value;
}

TEST(ComponentOfLinearTest, GivesEveryComponentBackFromItsOwnLinearLight) {
  for (int component = 0; component < 256; ++component) {
    const Rgb grey{static_cast<std::uint8_t>(component), static_cast<std::uint8_t>(component),
                   static_cast<std::uint8_t>(component)};
    EXPECT_EQ(ComponentOfLinear(SrgbToLinear(component / 255.0)), component);
    const Oklab lab = OklabOf(grey), plain = PlainOklab(grey);
    EXPECT_EQ(lab.lightness, plain.lightness);
    EXPECT_EQ(lab.a, plain.a);
    EXPECT_EQ(lab.b, plain.b);
  }
}

// Every grey, the corners of the cube, and random colours, on the fix's and the twin's steps and
// on coarse ones.
TEST(LightnessLineTest, GivesTheColoursOfTheStepByStepLineOnManyColours) {
  std::vector<Rgb> colours;
  for (int i = 0; i < 256; i += 5)
    colours.push_back(
        {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)});
  for (int corner = 0; corner < 8; ++corner)
    colours.push_back({static_cast<std::uint8_t>(corner & 1 ? 255 : 0),
                       static_cast<std::uint8_t>(corner & 2 ? 255 : 0),
                       static_cast<std::uint8_t>(corner & 4 ? 255 : 0)});
  std::mt19937 random(20270104);
  std::uniform_int_distribution<int> component(0, 255);
  for (int i = 0; i < 1500; ++i)
    colours.push_back({static_cast<std::uint8_t>(component(random)),
                       static_cast<std::uint8_t>(component(random)),
                       static_cast<std::uint8_t>(component(random))});
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int steps = i % 5 == 0 ? 37 + static_cast<int>(i % 60) : kLightnessSteps;
    const std::vector<LinePoint> points = LightnessLinePoints(colours[i], steps);
    std::vector<Rgb> line;
    for (const LinePoint &point : points) {
      line.push_back(point.colour);
      const Oklab plain = PlainOklab(point.colour);
      ASSERT_EQ(point.lab.lightness, plain.lightness);
      ASSERT_EQ(point.lab.a, plain.a);
      ASSERT_EQ(point.lab.b, plain.b);
    }
    ASSERT_EQ(line, PlainLine(colours[i], steps)) << ToHex(colours[i]) << ", " << steps << " steps";
    ASSERT_EQ(LightnessLine(colours[i], steps), line);
  }
}

// The twin's candidates: the plain line filtered by the twin's rules of hue and chroma.
TEST(TwinCandidatesTest, AreThePlainLineKeptByTheTwinsHueAndChromaRules) {
  std::mt19937 random(20270105);
  std::uniform_int_distribution<int> component(0, 255);
  for (int i = 0; i < 300; ++i) {
    const Rgb colour{static_cast<std::uint8_t>(component(random)),
                     static_cast<std::uint8_t>(component(random)),
                     static_cast<std::uint8_t>(component(random))};
    const Oklab lab = PlainOklab(colour);
    const double chroma = std::hypot(lab.a, lab.b), hue = std::atan2(lab.b, lab.a);
    std::vector<Rgb> kept;
    for (Rgb candidate : PlainLine(colour, kLightnessSteps)) {
      const Oklab at = PlainOklab(candidate);
      const double atChroma = std::hypot(at.a, at.b);
      double turn = std::fabs(std::atan2(at.b, at.a) - hue);
      if (turn > std::numbers::pi) turn = 2 * std::numbers::pi - turn;
      if (chroma > kTwinHuelessChroma && atChroma > kTwinHuelessChroma &&
          turn * 180 / std::numbers::pi > kTwinHueTolerance)
        continue;
      const double share = chroma * kTwinChromaShare;
      if (atChroma + 0.002 < share &&
          InSrgbGamut(LinearOfOklab({at.lightness, share * std::cos(hue), share * std::sin(hue)})))
        continue;
      kept.push_back(candidate);
    }
    ASSERT_EQ(TwinCandidates(colour), kept) << ToHex(colour);
  }
}

// The kept lines, asked for from many threads at once, more of them than are kept and each
// colour on two step counts: each is the line made afresh.
TEST(KeptLightnessLineTest, IsTheLineMadeAfreshWhileOthersAreMadeAndDropped) {
  std::vector<Rgb> colours;
  std::mt19937 random(20270106);
  std::uniform_int_distribution<int> component(0, 255);
  for (std::size_t i = 0; i < kKeptLines / 2 + 40; ++i)
    colours.push_back({static_cast<std::uint8_t>(component(random)),
                       static_cast<std::uint8_t>(component(random)),
                       static_cast<std::uint8_t>(component(random))});
  const std::vector<int> stepCounts = {97, 113};
  std::vector<std::jthread> threads;
  std::atomic<int> wrong{0};
  for (int thread = 0; thread < 8; ++thread)
    threads.emplace_back([&, thread] {
      for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < colours.size(); ++i) {
          const Rgb colour = colours[(i * 7 + static_cast<std::size_t>(thread)) % colours.size()];
          const int steps = stepCounts[(i + static_cast<std::size_t>(round)) % 2];
          const SharedLine kept = KeptLightnessLine(colour, steps);
          const std::vector<LinePoint> fresh = LightnessLinePoints(colour, steps);
          const bool same = kept->size() == fresh.size() &&
                            std::equal(fresh.begin(), fresh.end(), kept->begin(),
                                       [](const LinePoint &one, const LinePoint &other) {
                                         return one.colour == other.colour;
                                       });
          wrong += !same;
        }
    });
  threads.clear();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace zoreva
