#include "scheme/twin.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "scheme/contrast.h"
#include "scheme/host_roles.h"
#include "scheme/oklab.h"

namespace zoreva {

namespace {

double LightnessOf(Rgb colour) { return OklabOf(colour).lightness; }

// The two colours that change places: the scheme's background and foreground, or its black
// and white where it gives no such role.
std::pair<Rgb, Rgb> BackgroundAndForeground(const Scheme &scheme) {
  return {scheme.roles.background.value_or(scheme.set.colours[HostIndexOfAnsiIndex(0)]),
          scheme.roles.foreground.value_or(scheme.set.colours[HostIndexOfAnsiIndex(7)])};
}

// The host colours that show the scheme's background and foreground.
std::pair<int, int> HostBackgroundAndForeground(const Scheme &scheme, bool placeRoles) {
  return {placeRoles && scheme.roles.background ? host_colours::kDesktopText.background
                                                : HostIndexOfAnsiIndex(0),
          placeRoles && scheme.roles.foreground ? host_colours::kDesktopText.foreground
                                                : HostIndexOfAnsiIndex(7)};
}

double HueDistanceDegrees(double one, double other) {
  double difference = std::fabs(one - other);
  if (difference > std::numbers::pi) difference = 2 * std::numbers::pi - difference;
  return difference * 180 / std::numbers::pi;
}

// What rounding to 8 bits takes from a colour's chroma, which the rules do not count.
constexpr double kChromaRounding = 0.002;

constexpr std::string_view kModeMarks[] = {" (dark)", " (light)"};

}  // namespace

SchemeMode ModeOf(const Scheme &scheme) {
  const auto [background, foreground] = BackgroundAndForeground(scheme);
  return LightnessOf(background) > LightnessOf(foreground) ? SchemeMode::kLight : SchemeMode::kDark;
}

std::string_view ModeName(SchemeMode mode) { return mode == SchemeMode::kDark ? "dark" : "light"; }

SchemeMode OppositeMode(SchemeMode mode) {
  return mode == SchemeMode::kDark ? SchemeMode::kLight : SchemeMode::kDark;
}

std::string TwinName(std::string_view name, SchemeMode twinMode) {
  for (std::string_view mark : kModeMarks)
    if (name.ends_with(mark)) name.remove_suffix(mark.size());
  const std::string_view mark = kModeMarks[static_cast<int>(twinMode)];
  return name.empty() ? std::string(mark.substr(1)) : std::string(name) + std::string(mark);
}

namespace {

// A colour's contrast with a background in APCA's powers, positive on the side the colour
// lies: above the background as light text on it, below as dark text.
double SignedContrast(const LuminanceTerms &text, const LuminanceTerms &ground, bool lighter) {
  return lighter ? text.reverseText - ground.reverseBackground
                 : ground.normalBackground - text.normalText;
}

double SignedContrast(double luminance, double background, bool lighter) {
  return SignedContrast(ApcaTermsOf(luminance), ApcaTermsOf(background), lighter);
}

// MirrorLine::Off for the candidates of one colour, with what is the same for all of them (the
// colour's contrast on the scheme's background, the twin's background's powers) made once.
// A colour on the lighter side of the scheme's background goes to the darker side of the
// twin's, whose background is the scheme's foreground, and the other way round.
struct MirrorAim {
  MirrorAim(const MirrorLine &mirror, double luminance)
      : lighter(luminance >= mirror.background),
        aim(SignedContrast(luminance, mirror.background, lighter)),
        ground(ApcaTermsOf(mirror.foreground)) {}
  double Off(double candidate) const {
    return std::fabs(SignedContrast(ApcaTermsOf(candidate), ground, !lighter) - aim);
  }
  bool lighter;
  double aim;
  LuminanceTerms ground;
};

}  // namespace

double MirrorLine::Off(double luminance, double candidate) const {
  return MirrorAim(*this, luminance).Off(candidate);
}

double MirrorLine::Of(double luminance) const {
  const bool lighter = luminance >= background;
  const double aim = SignedContrast(luminance, background, lighter);
  // The contrast grows as the candidate moves away from the twin's background.
  double near = foreground, far = lighter ? 0.0 : 1.0;
  for (int step = 0; step < 60; ++step) {
    const double middle = (near + far) / 2;
    (SignedContrast(middle, foreground, !lighter) < aim ? near : far) = middle;
  }
  return (near + far) / 2;
}

MirrorLine MirrorOf(const Scheme &scheme) {
  const auto [background, foreground] = BackgroundAndForeground(scheme);
  return {ApcaLuminance(background), ApcaLuminance(foreground)};
}

std::vector<Rgb> TwinCandidates(Rgb colour, int steps) {
  const Oklch origin = ToOklch(OklabOf(colour));
  const bool hued = origin.chroma > kTwinHuelessChroma;
  const double shareChroma = origin.chroma * kTwinChromaShare;
  const double shareA = shareChroma * std::cos(origin.hue),
               shareB = shareChroma * std::sin(origin.hue);
  std::vector<Rgb> kept;
  for (const LinePoint &point : *KeptLightnessLine(colour, steps)) {
    const Oklch reached = ToOklch(point.lab);
    if (hued && reached.chroma > kTwinHuelessChroma &&
        HueDistanceDegrees(reached.hue, origin.hue) > kTwinHueTolerance)
      continue;
    // Less than the share is allowed only where the gamut holds no more at this lightness.
    if (reached.chroma + kChromaRounding < shareChroma &&
        InSrgbGamut(LinearOfOklab({reached.lightness, shareA, shareB})))
      continue;
    kept.push_back(point.colour);
  }
  return kept;
}

namespace {

// The candidate nearest the colour's place in the mirror.
Rgb NearestToMirror(Rgb colour, std::span<const Rgb> candidates, const MirrorLine &mirror) {
  const MirrorAim aim(mirror, ApcaLuminance(colour));
  Rgb nearest = colour;
  double distance = INFINITY;
  for (Rgb candidate : candidates)
    if (const double off = aim.Off(ApcaLuminance(candidate)); off < distance) {
      distance = off;
      nearest = candidate;
    }
  return nearest;
}

// Each colour's candidates and its place in the mirror, made once however often the colour
// appears among the 16 and the roles.
class TwinLines {
 public:
  TwinLines(const MirrorLine &mirror, int steps) : mirror_(mirror), steps_(steps) {}
  const std::vector<Rgb> &Candidates(Rgb colour) { return Of(colour).candidates; }
  Rgb Mirror(Rgb colour) { return Of(colour).mirror; }

 private:
  struct Line {
    std::vector<Rgb> candidates;
    Rgb mirror;
  };
  const Line &Of(Rgb colour) {
    auto found = lines_.find(colour);
    if (found == lines_.end()) {
      Line line{TwinCandidates(colour, steps_), colour};
      line.mirror = NearestToMirror(colour, line.candidates, mirror_);
      found = lines_.emplace(colour, std::move(line)).first;
    }
    return found->second;
  }
  const MirrorLine &mirror_;
  const int steps_;
  std::map<Rgb, Line> lines_;
};

}  // namespace

Rgb MirrorColour(Rgb colour, const MirrorLine &mirror, int steps) {
  return NearestToMirror(colour, TwinCandidates(colour, steps), mirror);
}

TwinResult MakeTwin(const Scheme &scheme, std::span<const JudgedPair> judged,
                    const TwinRules &rules) {
  TwinResult result;
  result.mode = OppositeMode(ModeOf(scheme));
  const MirrorLine line = MirrorOf(scheme);
  const PlacedRoles placed =
      rules.placeRoles ? PlaceSchemeRoles(scheme) : PlacedRoles{scheme.set, {}, {}, {}};
  result.shown = placed.set;

  ContrastSearchProblem problem;
  problem.rule = rules.contrast;
  problem.judged.assign(judged.begin(), judged.end());
  problem.budget = rules.searchBudget;
  TwinLines lines(line, rules.lightnessSteps);
  std::array<std::vector<Rgb>, kColourCount> candidates;
  for (int colour = 0; colour < kColourCount; ++colour) {
    const Rgb original = result.shown.colours[colour];
    candidates[colour] = lines.Candidates(original);
    const Rgb mirrored = lines.Mirror(original);
    result.mirror.colours[colour] = mirrored;
    const Oklab aim = OklabOf(rules.aim ? rules.aim->colours[colour] : mirrored);
    for (Rgb candidate : candidates[colour]) {
      const Oklab at = OklabOf(candidate);
      problem.candidates[colour].push_back(
          {candidate, std::hypot(at.lightness - aim.lightness, at.a - aim.a, at.b - aim.b)});
    }
  }
  for (int one = 0; one < kColourCount; ++one)
    for (int other = one + 1; other < kColourCount; ++other)
      if (OklabDistance(result.shown.colours[one], result.shown.colours[other]) >= kJustNoticeable)
        problem.apart.push_back({one, other});
  for (int normal = 0; normal < kColourCount / 2; ++normal) {
    const int bright = normal + kColourCount / 2;
    const double normalLightness = LightnessOf(result.shown.colours[normal]),
                 brightLightness = LightnessOf(result.shown.colours[bright]);
    if (normalLightness == brightLightness) continue;
    // The order turns around: the lighter of the two becomes the darker.
    problem.lighter.push_back(normalLightness < brightLightness ? std::pair{normal, bright}
                                                                : std::pair{bright, normal});
  }

  // The background and the foreground change places in lightness.
  const auto [background, foreground] = HostBackgroundAndForeground(scheme, rules.placeRoles);
  problem.lighter.push_back(result.mode == SchemeMode::kLight ? std::pair{background, foreground}
                                                              : std::pair{foreground, background});

  const ContrastSearchResult answer = ContrastSearch(problem).Run();
  result.outcome = answer.outcome;
  result.rulesKept = answer.found;
  for (int colour = 0; colour < kColourCount; ++colour)
    result.colours.colours[colour] =
        answer.found ? candidates[colour][answer.chosen[colour]] : result.mirror.colours[colour];

  // The twin as a scheme: a colour the host shows goes back to the role or the ANSI colour
  // it came from; what the host does not show takes its mirror.
  Scheme &twin = result.twin;
  twin.name = TwinName(scheme.name, result.mode);
  twin.set = result.colours;
  for (int i = 0; i < kSchemeRoleCount; ++i)
    if (const std::optional<Rgb> &role = RoleColour(scheme.roles, static_cast<SchemeRole>(i)))
      RoleColour(twin.roles, static_cast<SchemeRole>(i)) = lines.Mirror(*role);
  for (const HostRolePlace &place : placed.placed) {
    RoleColour(twin.roles, place.role) = result.colours.colours[place.host];
    twin.set.colours[place.host] = lines.Mirror(scheme.set.colours[place.host]);
  }

  result.moves = ChangesBetween(result.mirror, result.colours);
  for (const ColourChange &move : result.moves) result.totalDeltaE += move.deltaE;
  result.remaining = JudgeContrast(result.colours, judged, rules.contrast).Failing();
  for (const PairContrast &pair : result.remaining) result.totalShortfall += pair.Shortfall();
  return result;
}

}  // namespace zoreva
