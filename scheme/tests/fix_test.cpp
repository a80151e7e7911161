#include "scheme/fix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "hostfacts/drawn_pairs.h"
#include "scheme/colour_space.h"
#include "scheme/oklab.h"

namespace zoreva {

namespace {

std::vector<ColourPairIndices> HostJudgedPairs() {
  std::vector<ColourPairIndices> pairs;
  for (const HostColourPair &pair : host_colours::kAllDrawnPairs)
    if (pair.judged) pairs.push_back({pair.foreground, pair.background});
  return pairs;
}

bool InFailingPair(int colour, const ColourSet &set, std::span<const ColourPairIndices> judged,
                   double threshold) {
  for (const ColourPairIndices &pair : judged)
    if ((pair.foreground == colour || pair.background == colour) &&
        ContrastRatio(set.colours[pair.foreground], set.colours[pair.background]) < threshold)
      return true;
  return false;
}

// How far rounding to 8 bits can move a colour in OKLab: the farthest corner of the half-step
// box around it.
double RoundingReach(Rgb colour) {
  const Oklab centre = OklabOf(colour);
  double reach = 0;
  for (int corner = 0; corner < 8; ++corner) {
    auto shifted = [&](std::uint8_t component, int bit) {
      return SrgbToLinear(component / 255.0 + ((corner >> bit & 1) ? 0.5 : -0.5) / 255.0);
    };
    const Oklab moved =
        OklabOfLinear({shifted(colour.red, 0), shifted(colour.green, 1), shifted(colour.blue, 2)});
    reach = std::max(reach, std::hypot(moved.lightness - centre.lightness, moved.a - centre.a,
                                       moved.b - centre.b));
  }
  return reach;
}

// The distance of a colour's (a, b) from the half-line of the original's hue.
double OffHue(Rgb original, Rgb moved) {
  const Oklch from = ToOklch(OklabOf(original));
  const Oklab to = OklabOf(moved);
  const double along = to.a * std::cos(from.hue) + to.b * std::sin(from.hue);
  const double across = -to.a * std::sin(from.hue) + to.b * std::cos(from.hue);
  return along >= 0 ? std::fabs(across) : std::hypot(along, across);
}

ColourSet RandomScheme(std::mt19937 &random, int kind) {
  std::uniform_int_distribution<int> any(0, 255);
  ColourSet set;
  for (Rgb &colour : set.colours) {
    colour = {static_cast<std::uint8_t>(any(random)), static_cast<std::uint8_t>(any(random)),
              static_cast<std::uint8_t>(any(random))};
    if (kind == 1) {  // washed out: everything in a narrow band of middle lightness
      colour = {static_cast<std::uint8_t>(96 + colour.red / 4),
                static_cast<std::uint8_t>(96 + colour.green / 4),
                static_cast<std::uint8_t>(96 + colour.blue / 4)};
    } else if (kind == 2) {  // nearly one colour: fails everywhere
      colour = {static_cast<std::uint8_t>(120 + colour.red % 8),
                static_cast<std::uint8_t>(120 + colour.green % 8),
                static_cast<std::uint8_t>(130 + colour.blue % 8)};
    }
  }
  return set;
}

TEST(LightnessLineTest, RunsFromBlackToWhiteThroughTheColourKeepingHueAndChroma) {
  for (const char *hex : {"#c0392b", "#27ae60", "#2e86c1", "#808080", "#fdfefe", "#0000ff"}) {
    SCOPED_TRACE(hex);
    const Rgb colour = *ParseHex(hex);
    const std::vector<Rgb> line = LightnessLine(colour);
    EXPECT_EQ(line.front(), (Rgb{0, 0, 0}));
    EXPECT_EQ(line.back(), (Rgb{255, 255, 255}));
    EXPECT_NE(std::find(line.begin(), line.end(), colour), line.end());
    for (std::size_t i = 1; i < line.size(); ++i)
      EXPECT_LE(OklabOf(line[i - 1]).lightness, OklabOf(line[i]).lightness + 1e-12);
    const double chroma = ToOklch(OklabOf(colour)).chroma;
    for (Rgb reached : line) {
      EXPECT_LE(OffHue(colour, reached), RoundingReach(reached) + 1e-9) << ToHex(reached);
      // Chroma is kept, or as much as the gamut holds: less only at the gamut's edge.
      const double reachedChroma = ToOklch(OklabOf(reached)).chroma;
      EXPECT_LE(reachedChroma, chroma + RoundingReach(reached)) << ToHex(reached);
      if (reachedChroma < chroma - RoundingReach(reached)) {
        const auto [low, high] = std::minmax({reached.red, reached.green, reached.blue});
        EXPECT_TRUE(low <= 1 || high >= 254) << ToHex(reached) << " lost chroma inside the gamut";
      }
    }
  }
}

TEST(FixContrastTest, DarkensAGreyOnWhiteJustEnough) {
  ColourSet set = HostDefaultColours();
  set.colours[8] = *ParseHex("#808080");
  const ColourPairIndices judged[] = {{8, 15}};
  const FixResult fixed = FixContrast(set, judged, 4.5);
  EXPECT_TRUE(fixed.remaining.empty());
  ASSERT_EQ(fixed.changes.size(), 1u);
  EXPECT_EQ(fixed.changes[0].index, 8);
  // #767676 is the lightest grey that meets 4.5 on white, one step from the lightest.
  EXPECT_GE(ContrastRatio(fixed.colours.colours[8], set.colours[15]), 4.5);
  EXPECT_LE(fixed.totalDeltaE, OklabDistance(set.colours[8], *ParseHex("#767676")) + 1e-9);
}

TEST(FixContrastTest, ReportsWhatCannotBeMetAndStillGivesTheBestSet) {
  ColourSet set;
  set.colours.fill(*ParseHex("#7a7a7a"));
  const std::vector<ColourPairIndices> every = EveryPair();
  const FixResult fixed = FixContrast(set, every, 4.5);
  ASSERT_FALSE(fixed.remaining.empty());
  // A colour on itself never has contrast, and sixteen colours cannot all be 4.5 apart.
  EXPECT_EQ(fixed.remaining.front().wcag, 1.0);
  const double before = JudgeContrast(set, every, 4.5).Failing().size();
  EXPECT_LT(fixed.remaining.size(), before);
  EXPECT_FALSE(fixed.changes.empty());
}

TEST(FixContrastTest, LeavesASetThatPassesAlone) {
  const ColourSet set = HostDefaultColours();
  const ColourPairIndices judged[] = {{0, 7}, {15, 1}, {14, 0}};
  const FixResult fixed = FixContrast(set, judged, 4.5);
  EXPECT_EQ(fixed.colours, set);
  EXPECT_TRUE(fixed.changes.empty());
  EXPECT_TRUE(fixed.remaining.empty());
}

struct Tally {
  int schemes = 0, fullyFixed = 0, compared = 0, naiveLeavesFailures = 0;
  double fixTotal = 0, naiveTotal = 0;
};

// The fix's promises on one scheme, and its size beside the naive fix's.
void CheckFix(const ColourSet &set, std::span<const ColourPairIndices> judged, double threshold,
              Tally &tally) {
  const FixResult fixed = FixContrast(set, judged, threshold);
  const ContrastReport before = JudgeContrast(set, judged, threshold);
  const ContrastReport after = JudgeContrast(fixed.colours, judged, threshold);
  ++tally.schemes;
  tally.fullyFixed += fixed.remaining.empty();
  // Every judged pair passes now or is reported.
  EXPECT_EQ(after.Failing().size(), fixed.remaining.size());
  for (const PairContrast &left : fixed.remaining) EXPECT_LT(left.wcag, threshold);
  for (int i = 0; i < kColourCount; ++i) {
    const Rgb was = set.colours[i], now = fixed.colours.colours[i];
    // Colours in no failing pair are untouched; the others keep their hue.
    if (!InFailingPair(i, set, judged, threshold)) {
      EXPECT_EQ(now, was) << "colour " << i;
    }
    EXPECT_LE(OffHue(was, now), RoundingReach(now) + 1e-9) << "colour " << i;
  }
  // No pair that passed fails now.
  for (const ColourPairIndices &pair : judged) {
    if (before.At(pair.foreground, pair.background).passes) {
      EXPECT_TRUE(after.At(pair.foreground, pair.background).passes)
          << pair.foreground << " on " << pair.background;
    }
  }
  double changed = 0;
  for (const ColourChange &change : fixed.changes) changed += change.deltaE;
  EXPECT_NEAR(changed, fixed.totalDeltaE, 1e-9);

  // Against the naive fix wherever that one is a fix at all (it meets every pair).
  const ColourSet naive = NaiveLightnessFix(set, judged, threshold);
  if (!JudgeContrast(naive, judged, threshold).Failing().empty()) {
    ++tally.naiveLeavesFailures;
    return;
  }
  double naiveDeltaE = 0;
  for (const ColourChange &change : ChangesBetween(set, naive)) naiveDeltaE += change.deltaE;
  EXPECT_TRUE(fixed.remaining.empty());
  EXPECT_LE(fixed.totalDeltaE, naiveDeltaE + 1e-9);
  tally.fixTotal += fixed.totalDeltaE;
  tally.naiveTotal += naiveDeltaE;
  ++tally.compared;
}

void Print(const char *what, const Tally &tally) {
  std::printf(
      "%s: %d schemes, %d fully fixed; on the %d the naive fix also fixes, total dE %.3f (fix) "
      "vs %.3f (naive); the naive fix leaves pairs failing on %d\n",
      what, tally.schemes, tally.fullyFixed, tally.compared, tally.fixTotal, tally.naiveTotal,
      tally.naiveLeavesFailures);
}

// Seeded random schemes of three kinds (any colours, washed out, nearly one colour), judged on
// the host's pairs at two thresholds. Raising foregrounds cannot fix most of them (white text
// cannot get lighter), so the naive fix rarely counts here.
TEST(FixContrastTest, KeepsItsPromisesOnRandomSchemesWithTheHostsPairs) {
  std::mt19937 random(20261218);
  const std::vector<ColourPairIndices> judged = HostJudgedPairs();
  Tally tally;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CheckFix(RandomScheme(random, round % 3), judged, round % 2 ? 4.5 : 3.0, tally);
  }
  Print("host pairs", tally);
  EXPECT_GT(tally.fullyFixed, tally.schemes / 2);
}

// Light text colours on dark backgrounds, where raising a foreground's lightness does fix its
// pair: the fix must come out no larger than the naive fix on every scheme.
TEST(FixContrastTest, IsNeverLargerThanTheNaiveFixWhereThatOneWorks) {
  std::mt19937 random(4512);
  std::vector<ColourPairIndices> judged;
  for (int foreground = 8; foreground < 16; ++foreground)
    for (int background = 0; background < 4; ++background)
      judged.push_back({foreground, background});
  Tally tally;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ColourSet set = RandomScheme(random, round % 2);
    for (int background = 0; background < 4; ++background) {
      Rgb &colour = set.colours[background];
      colour = {static_cast<std::uint8_t>(colour.red / 5),
                static_cast<std::uint8_t>(colour.green / 5),
                static_cast<std::uint8_t>(colour.blue / 5)};
    }
    CheckFix(set, judged, round % 3 ? 4.5 : 7.0, tally);
  }
  Print("light on dark", tally);
  EXPECT_GT(tally.compared, tally.schemes / 2);
  EXPECT_LT(tally.fixTotal, tally.naiveTotal);
}

}  // namespace

}  // namespace zoreva
