// A scheme's twin: the same scheme in the other mode, a light one of a dark one and a dark
// one of a light one, readable on the host and still itself.
//
// The plain mirror turns every colour over so that the background and the foreground change
// places and each colour keeps its contrast with the background (MirrorLine), hue and chroma
// kept where the sRGB gamut holds them. The twin is the set closest to that mirror among the sets
// that keep these rules, with the least total shortfall of the judged pairs first:
// - every colour keeps its OKLCH hue within 5 degrees (where it has a hue: chroma above
//   0.02) and at least 80 % of its chroma, or all the gamut holds at its lightness;
// - colours that could be told apart (OKLab distance at least kJustNoticeable) stay apart;
// - each colour's lightness order with its bright partner (0..7 with 8..15) turns around,
//   as the mode does.
// The colours are judged as the host shows them: with the scheme's roles placed
// (scheme/host_roles.h) or in the plain ANSI mapping.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scheme/contrast_search.h"
#include "scheme/fix.h"
#include "scheme/scheme.h"

namespace zoreva {

enum class SchemeMode { kDark, kLight };

// A scheme is light when its background is lighter than its foreground: its background and
// foreground colours where it gives them, else its black (ANSI 0) and white (ANSI 7).
SchemeMode ModeOf(const Scheme &scheme);
// "dark" or "light".
std::string_view ModeName(SchemeMode mode);
SchemeMode OppositeMode(SchemeMode mode);
// "Dusk (light)"; a name that already ends in its own mode's mark takes the other's.
std::string TwinName(std::string_view name, SchemeMode twinMode);

inline constexpr double kTwinHueTolerance = 5;      // degrees
inline constexpr double kTwinChromaShare = 0.8;     // of the colour's own chroma
inline constexpr double kTwinHuelessChroma = 0.02;  // at or below: a grey, whose hue is noise

// The plain mirror as contrast measures it. Each colour keeps its APCA contrast with the
// background (the SAPC difference of powers, before APCA's clipping and offset) while the
// background takes the foreground's place: a colour lighter than a dark background becomes
// as much darker than the light one, in APCA's powers for that polarity. The background and
// foreground change places (to a few thousandths) and an accent that reads on one ground
// reads about as well on the other, where a mirror of OKLCH lightness or of WCAG 2
// luminance makes light accents of a dark scheme nearly as dark as the light twin's text.
struct MirrorLine {
  double background, foreground;  // APCA luminance of the two that change places
  // How far a colour of luminance `candidate` on the twin's background is from the contrast a
  // colour of luminance `luminance` has on the scheme's: 0 for its place in the mirror.
  double Off(double luminance, double candidate) const;
  // The luminance of that place, 0..1.
  double Of(double luminance) const;
};
MirrorLine MirrorOf(const Scheme &scheme);

// The 8-bit colours along a colour's lightness line that keep its hue and chroma as the
// twin's rules ask, darkest first.
std::vector<Rgb> TwinCandidates(Rgb colour, int steps = kLightnessSteps);
// The colour in the plain mirror: the candidate nearest its place in the mirror.
Rgb MirrorColour(Rgb colour, const MirrorLine &mirror, int steps = kLightnessSteps);

struct TwinRules {
  ContrastRule contrast;
  bool placeRoles = true;  // judge the colours with the scheme's roles placed on the host
  int lightnessSteps = kLightnessSteps;
  long searchBudget = kDefaultSearchBudget;
  // Colours to stay nearest instead of the plain mirror (host order, as the host shows them):
  // to measure how far the host's pairs and the twin's rules alone take a twin from a given
  // one, such as an author's own edition.
  std::optional<ColourSet> aim;
};

struct TwinResult {
  Scheme twin;  // named, with its roles
  SchemeMode mode = SchemeMode::kLight;
  ColourSet shown, mirror, colours;     // as the host shows them: the scheme, its mirror, the twin
  std::vector<ColourChange> moves;      // from the mirror, host order
  std::vector<PairContrast> remaining;  // judged pairs still short, the farthest first
  double totalShortfall = 0, totalDeltaE = 0;
  FixOutcome outcome = FixOutcome::kFullFix;
  // False when the search found no set on the candidates that keeps the rules (none exists,
  // or the budget ran out first, as `outcome` says); the twin is then the plain mirror.
  bool rulesKept = true;
};

TwinResult MakeTwin(const Scheme &scheme, std::span<const JudgedPair> judged,
                    const TwinRules &rules);

}  // namespace zoreva
