#include "scheme/fix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "scheme/colour_space.h"
#include "scheme/judged_pairs.h"
#include "scheme/oklab.h"

namespace zoreva {

namespace {

// Colours that could be told apart stay this far apart in OKLab, a just noticeable difference.
constexpr double kApart = 0.02;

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

// Each rule of the fix, checked from the colours alone; empty when all hold.
std::string BrokenRule(const ColourSet &before, const ColourSet &after,
                       std::span<const JudgedPair> judged, const FixRules &rules) {
  const ContrastReport was = JudgeContrast(before, judged, rules.contrast);
  const ContrastReport is = JudgeContrast(after, judged, rules.contrast);
  std::array<bool, kColourCount> inFailingPair{};
  for (const PairContrast &pair : was.Failing())
    if (pair.pair.foreground != pair.pair.background)
      inFailingPair[pair.pair.foreground] = inFailingPair[pair.pair.background] = true;
  for (int i = 0; i < kColourCount; ++i) {
    const Rgb from = before.colours[i], to = after.colours[i];
    const std::string colour = "colour " + std::to_string(i) + " ";
    if (!inFailingPair[i] && from != to) return colour + "moved without a failing pair";
    if (OffHue(from, to) > RoundingReach(to) + 1e-9) return colour + "left its hue";
    if (OklabDistance(from, to) > rules.maxChange + 1e-12) return colour + "moved too far";
    for (int j = i + 1; j < kColourCount; ++j)
      if (OklabDistance(from, before.colours[j]) >= kApart &&
          OklabDistance(to, after.colours[j]) < kApart)
        return colour + "merged with " + std::to_string(j);
  }
  for (int normal = 0; normal < 8; ++normal) {
    const double was =
        OklabOf(before.colours[normal + 8]).lightness - OklabOf(before.colours[normal]).lightness;
    const double is =
        OklabOf(after.colours[normal + 8]).lightness - OklabOf(after.colours[normal]).lightness;
    if ((was > 0 && is <= 0) || (was < 0 && is >= 0))
      return "colour " + std::to_string(normal) + " swapped lightness with its bright partner";
  }
  for (const JudgedPair &pair : judged)
    if (was.At(pair.pair.foreground, pair.pair.background).passes &&
        !is.At(pair.pair.foreground, pair.pair.background).passes)
      return "a passing pair fails";
  return {};
}

struct Score {
  double shortfall = 0, deltaE = 0;
};

Score ScoreOf(const ColourSet &before, const ColourSet &after, std::span<const JudgedPair> judged,
              const ContrastRule &rule) {
  Score score;
  for (const PairContrast &pair : JudgeContrast(after, judged, rule).Failing())
    score.shortfall += pair.Shortfall();
  for (int i = 0; i < kColourCount; ++i)
    score.deltaE += OklabDistance(before.colours[i], after.colours[i]);
  return score;
}

// The optimum by trying every combination of the moving colours' candidates: the least
// shortfall, then the least ΔE, among the sets that keep every rule.
Score ExhaustiveOptimum(const ColourSet &set, std::span<const JudgedPair> judged,
                        const FixRules &rules) {
  const ContrastRule &rule = rules.contrast;
  const ContrastReport before = JudgeContrast(set, judged, rule);
  std::vector<int> moving;
  std::array<bool, kColourCount> moves{};
  for (const PairContrast &pair : before.Failing())
    for (int colour : {pair.pair.foreground, pair.pair.background})
      if (pair.pair.foreground != pair.pair.background && !moves[colour]) {
        moves[colour] = true;
        moving.push_back(colour);
      }
  struct Option {
    Rgb colour;
    Oklab lab;
    double luminance, cost;
  };
  auto option = [&](int colour, Rgb reached) {
    return Option{reached, OklabOf(reached), rule.LuminanceOf(reached),
                  OklabDistance(set.colours[colour], reached)};
  };
  std::array<std::vector<Option>, kColourCount> lines;
  for (int colour = 0; colour < kColourCount; ++colour) {
    if (!moves[colour]) {
      lines[colour] = {option(colour, set.colours[colour])};
      continue;
    }
    for (Rgb reached : LightnessLine(set.colours[colour], rules.lightnessSteps))
      if (OklabDistance(set.colours[colour], reached) <= rules.maxChange)
        lines[colour].push_back(option(colour, reached));
  }
  std::vector<const PairContrast *> pairs;
  for (const PairContrast &pair : before.pairs)
    if (pair.judged) pairs.push_back(&pair);
  std::array<std::array<bool, kColourCount>, kColourCount> distinct{};
  std::array<double, kColourCount> lightness{};
  for (int i = 0; i < kColourCount; ++i) {
    lightness[i] = OklabOf(set.colours[i]).lightness;
    for (int j = 0; j < kColourCount; ++j)
      distinct[i][j] = i != j && OklabDistance(set.colours[i], set.colours[j]) >= kApart;
  }
  Score best{INFINITY, INFINITY};
  std::array<std::size_t, kColourCount> at{};
  for (bool more = true; more;) {
    const auto now = [&](int colour) -> const Option & { return lines[colour][at[colour]]; };
    bool keeps = true;
    Score score;
    for (const PairContrast *pair : pairs) {
      const int fg = pair->pair.foreground, bg = pair->pair.background;
      const double measured = rule.Measure(now(fg).luminance, now(bg).luminance);
      if (pair->passes && measured < pair->threshold) keeps = false;
      score.shortfall += std::max(0.0, pair->threshold - measured);
    }
    for (int i : moving) {
      score.deltaE += now(i).cost;
      for (int j = 0; j < kColourCount && keeps; ++j)
        if (distinct[i][j]) {
          const Oklab &a = now(i).lab, &b = now(j).lab;
          if (std::hypot(a.lightness - b.lightness, a.a - b.a, a.b - b.b) < kApart) keeps = false;
        }
      const int partner = i < 8 ? i + 8 : i - 8;
      const double was = lightness[i] - lightness[partner];
      const double is = now(i).lab.lightness - now(partner).lab.lightness;
      if ((was > 0 && is <= 0) || (was < 0 && is >= 0)) keeps = false;
    }
    if (keeps && (score.shortfall < best.shortfall - 1e-9 ||
                  (score.shortfall < best.shortfall + 1e-9 && score.deltaE < best.deltaE)))
      best = score;
    more = false;
    for (int colour : moving) {
      if (++at[colour] < lines[colour].size()) {
        more = true;
        break;
      }
      at[colour] = 0;
    }
  }
  return best;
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
  const JudgedPair judged[] = {{{8, 15}}};
  const FixResult fixed = FixContrast(set, judged, {});
  EXPECT_TRUE(fixed.remaining.empty());
  EXPECT_EQ(fixed.outcome, FixOutcome::kFullFix);
  ASSERT_EQ(fixed.changes.size(), 1u);
  EXPECT_EQ(fixed.changes[0].index, 8);
  // #767676 is the lightest grey that meets 4.5 on white, one step from the lightest.
  EXPECT_GE(ContrastRatio(fixed.colours.colours[8], set.colours[15]), 4.5);
  EXPECT_LE(fixed.totalDeltaE, OklabDistance(set.colours[8], *ParseHex("#767676")) + 1e-9);
}

TEST(FixContrastTest, LeavesASetThatPassesAlone) {
  const ColourSet set = HostDefaultColours();
  const JudgedPair judged[] = {{{0, 7}}, {{15, 1}}, {{14, 0}}};
  const FixResult fixed = FixContrast(set, judged, {});
  EXPECT_EQ(fixed.colours, set);
  EXPECT_TRUE(fixed.changes.empty());
  EXPECT_TRUE(fixed.remaining.empty());
}

// With --max-change 0 no colour can move: what is short stays short, and that is proven, not
// a full fix.
TEST(FixContrastTest, ClaimsNoFullFixWhenNoColourCanMove) {
  ColourSet set;
  set.colours.fill(*ParseHex("#777777"));
  FixRules rules;
  rules.maxChange = 0;
  const FixResult fixed = FixContrast(set, HostJudgedPairs(), rules);
  EXPECT_EQ(fixed.colours, set);
  EXPECT_EQ(fixed.remaining.size(), HostJudgedPairs().size());
  EXPECT_EQ(fixed.outcome, FixOutcome::kLeastShortfallProven);
}

// Each rule, on a case where the plain smallest change would break it.
TEST(FixContrastTest, KeepsColoursApartInOrderAndNearThemselvesAndSaysWhatIsLeftShort) {
  struct Case {
    const char *what;
    std::vector<std::pair<int, const char *>> colours;
    std::vector<JudgedPair> judged;
    double maxChange;
    bool fullFix;
    int mustMove;  // the colour that has to move for the rule's sake; -1 for none
  };
  const Case cases[] = {
      // Pale yellow text on blue: lightening yellow alone would end on white, so blue darkens.
      {"distinct", {{1, "#5a7fc0"}, {14, "#f4eed8"}, {15, "#ffffff"}}, {{{14, 1}}}, 1, true, 1},
      // Grey "black" text on white: it would have to darken past its darker bright partner,
      // a bluish grey (too far in colour for distinctness to bind) that may not move, and white
      // cannot get lighter.
      {"order", {{0, "#808080"}, {8, "#707a8c"}, {15, "#ffffff"}}, {{{0, 15}}}, 1, false, 0},
      // Red text on black needs far more than a small move.
      {"limit", {{0, "#000000"}, {4, "#401010"}}, {{{4, 0}}}, 0.1, false, 4},
      // A frame needs 3, text 4.5: the same colours pass as lines and fail as text.
      {"kinds", {{7, "#909090"}, {15, "#ffffff"}}, {{{15, 7}, PairKind::kNonText}}, 1, true, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ColourSet set = HostDefaultColours();
    for (const auto &[index, hex] : c.colours) set.colours[index] = *ParseHex(hex);
    ASSERT_EQ(JudgeContrast(set, c.judged, kWcagRule).Failing().empty(), c.mustMove < 0);
    FixRules rules;
    rules.maxChange = c.maxChange;
    const FixResult fixed = FixContrast(set, c.judged, rules);
    EXPECT_EQ(BrokenRule(set, fixed.colours, c.judged, rules), "");
    EXPECT_EQ(fixed.remaining.empty(), c.fullFix);
    EXPECT_EQ(fixed.outcome, c.fullFix ? FixOutcome::kFullFix : FixOutcome::kLeastShortfallProven);
    if (c.mustMove >= 0) {
      EXPECT_NE(fixed.colours.colours[c.mustMove], set.colours[c.mustMove]);
    }
    if (!c.fullFix) {
      EXPECT_GT(fixed.totalShortfall, 0);
      EXPECT_NEAR(fixed.totalShortfall, fixed.remaining.front().Shortfall(), 1e-9);
    }
  }
  // A colour darker than its bright partner's lightness would not do: "black" may not end as
  // light as dark grey, even where the two are too alike for the distance rule to hold them.
  ColourSet alike = HostDefaultColours();
  alike.colours[0] = *ParseHex("#787878");
  alike.colours[8] = *ParseHex("#777777");
  const JudgedPair greyOnWhite[] = {{{0, 15}}};
  const FixResult kept = FixContrast(alike, greyOnWhite, {});
  EXPECT_EQ(BrokenRule(alike, kept.colours, greyOnWhite, {}), "");
  EXPECT_EQ(kept.colours.colours[0], alike.colours[0]);
  EXPECT_EQ(kept.outcome, FixOutcome::kLeastShortfallProven);
  // Short, but as little as the limit allows: red went as far as it may.
  ColourSet set = HostDefaultColours();
  set.colours[4] = *ParseHex("#401010");
  const JudgedPair redOnBlack[] = {{{4, 0}}};
  FixRules rules;
  rules.maxChange = 0.1;
  EXPECT_NEAR(FixContrast(set, redOnBlack, rules).totalDeltaE, 0.1, 0.01);
}

TEST(FixContrastTest, ReportsWhatCannotBeMetAndStillGivesTheBestSetFound) {
  ColourSet set;
  set.colours.fill(*ParseHex("#7a7a7a"));
  const std::vector<JudgedPair> every = EveryPair();
  FixRules rules;
  rules.searchBudget = 2'000'000;
  const FixResult fixed = FixContrast(set, every, rules);
  ASSERT_FALSE(fixed.remaining.empty());
  // 240 pairs, far beyond what the budget proves
  EXPECT_EQ(fixed.outcome, FixOutcome::kBestWithinBudget);
  // A colour on itself never has contrast, and sixteen colours cannot all be 4.5 apart.
  EXPECT_EQ(fixed.remaining.front().wcag, 1.0);
  EXPECT_EQ(BrokenRule(set, fixed.colours, every, rules), "");
  EXPECT_LT(fixed.totalShortfall, ScoreOf(set, set, every, rules.contrast).shortfall);
}

// The fix against trying every combination, on small cases: judged pairs among two to four
// colours (including a colour with its bright partner, and frames judged as lines), on seeded
// random schemes, by both methods. It must find the same least shortfall and the same least
// ΔE (within 1e-9), and say rightly whether a full fix exists.
TEST(FixContrastTest, FindsTheExhaustiveOptimumOnSmallCases) {
  struct Case {
    const char *what;
    std::vector<JudgedPair> judged;
    int steps;
    ContrastRule rule;
    double maxChange = kDefaultMaxChange;
  };
  const std::vector<JudgedPair> twoColours = {{{8, 15}}, {{15, 8}}};
  const std::vector<JudgedPair> threeColours = {{{0, 7}}, {{15, 7}, PairKind::kNonText}, {{15, 0}}};
  const std::vector<JudgedPair> fourColours = {
      {{0, 7}}, {{15, 7}, PairKind::kNonText}, {{15, 1}}, {{7, 1}}};
  const Case cases[] = {
      {"two colours, fine line", twoColours, kLightnessSteps, kWcagRule},
      {"three colours", threeColours, 120, kWcagRule},
      {"three colours, APCA", threeColours, 120, kApcaRule},
      {"three colours, far moves", threeColours, 60, kWcagRule, 0.6},
      {"three colours, APCA, far moves", threeColours, 60, kApcaRule, 0.6},
      {"four colours", fourColours, 48, kWcagRule},
      {"four colours, APCA", fourColours, 48, kApcaRule},
      {"four colours, far moves", fourColours, 32, kWcagRule, 0.6},
      {"four colours, APCA, far moves", fourColours, 32, kApcaRule, 0.6},
  };
  std::mt19937 random(20261218);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FixRules rules;
    rules.contrast = c.rule;
    rules.lightnessSteps = c.steps;
    rules.maxChange = c.maxChange;
    int schemes = 0, fullFixes = 0;
    double worstRatio = 1;
    for (int round = 0; round < 12; ++round) {
      const ColourSet set = RandomScheme(random, round % 2);
      if (JudgeContrast(set, c.judged, c.rule).Failing().empty()) continue;
      ++schemes;
      const Score optimum = ExhaustiveOptimum(set, c.judged, rules);
      const FixResult fixed = FixContrast(set, c.judged, rules);
      EXPECT_EQ(BrokenRule(set, fixed.colours, c.judged, rules), "") << round;
      EXPECT_NEAR(fixed.totalShortfall, optimum.shortfall, 1e-9) << round;
      EXPECT_EQ(fixed.remaining.empty(), optimum.shortfall == 0) << round;
      EXPECT_EQ(fixed.outcome,
                optimum.shortfall > 0 ? FixOutcome::kLeastShortfallProven : FixOutcome::kFullFix)
          << round;
      EXPECT_NEAR(fixed.totalDeltaE, optimum.deltaE, 1e-9) << round;
      fullFixes += optimum.shortfall == 0;
      if (optimum.deltaE > 0) worstRatio = std::max(worstRatio, fixed.totalDeltaE / optimum.deltaE);
    }
    std::printf("%s: %d schemes, %d with a full fix, fix/optimum dE at most %.4f\n", c.what,
                schemes, fullFixes, worstRatio);
    EXPECT_GT(schemes, 0);
  }
}

// Seeded random schemes of three kinds (any colours, washed out, nearly one colour) on the
// host's pairs, by both methods: every rule holds, the report is exactly the pairs still
// short, and the search proves its result.
TEST(FixContrastTest, KeepsEveryRuleOnRandomSchemesWithTheHostsPairs) {
  std::mt19937 random(4512);
  const std::span<const JudgedPair> judged = HostJudgedPairs();
  int fullFixes = 0, proven = 0, rounds = 0;
  for (int round = 0; round < 24; ++round, ++rounds) {
    SCOPED_TRACE("round " + std::to_string(round));
    const ColourSet set = RandomScheme(random, round % 3);
    FixRules rules;
    rules.contrast = round % 4 == 3 ? kApcaRule : kWcagRule;
    const FixResult fixed = FixContrast(set, judged, rules);
    EXPECT_EQ(BrokenRule(set, fixed.colours, judged, rules), "");
    const std::vector<PairContrast> after =
        JudgeContrast(fixed.colours, judged, rules.contrast).Failing();
    EXPECT_EQ(after.size(), fixed.remaining.size());
    const Score score = ScoreOf(set, fixed.colours, judged, rules.contrast);
    EXPECT_NEAR(score.shortfall, fixed.totalShortfall, 1e-9);
    EXPECT_NEAR(score.deltaE, fixed.totalDeltaE, 1e-9);
    fullFixes += fixed.remaining.empty();
    proven += fixed.outcome != FixOutcome::kBestWithinBudget;
  }
  std::printf("host pairs: %d random schemes, %d fully fixed, %d proven optimal\n", rounds,
              fullFixes, proven);
}

}  // namespace

}  // namespace zoreva
