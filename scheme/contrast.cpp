#include "scheme/contrast.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "scheme/colour_space.h"

namespace zoreva {

namespace {

double WcagLinear(std::uint8_t component) { return SrgbToLinear(component / 255.0); }

// APCA-W3 0.0.98G-4g: a plain 2.4 exponent for the screen's curve, its own luminance
// coefficients, a soft clamp near black, and separate exponents for each polarity.
constexpr double kApcaExponent = 2.4;
constexpr double kApcaRed = 0.2126729, kApcaGreen = 0.7151522, kApcaBlue = 0.0721750;
constexpr double kNormalBackground = 0.56, kNormalText = 0.57;
constexpr double kReverseText = 0.62, kReverseBackground = 0.65;
constexpr double kBlackThreshold = 0.022, kBlackClamp = 1.414;
constexpr double kScale = 1.14, kLowOffset = 0.027, kLowClip = 0.1, kDeltaYMinimum = 0.0005;

double ApcaLuminance(Rgb colour) {
  auto channel = [](std::uint8_t c) { return std::pow(c / 255.0, kApcaExponent); };
  const double y = kApcaRed * channel(colour.red) + kApcaGreen * channel(colour.green) +
                   kApcaBlue * channel(colour.blue);
  return y > kBlackThreshold ? y : y + std::pow(kBlackThreshold - y, kBlackClamp);
}

}  // namespace

double RelativeLuminance(Rgb colour) {
  return 0.2126 * WcagLinear(colour.red) + 0.7152 * WcagLinear(colour.green) +
         0.0722 * WcagLinear(colour.blue);
}

double ContrastRatioOfLuminances(double one, double other) {
  return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

double ContrastRatio(Rgb one, Rgb other) {
  return ContrastRatioOfLuminances(RelativeLuminance(one), RelativeLuminance(other));
}

double ApcaContrast(Rgb text, Rgb background) {
  const double textY = ApcaLuminance(text), backgroundY = ApcaLuminance(background);
  if (std::fabs(backgroundY - textY) < kDeltaYMinimum) return 0;
  if (backgroundY > textY) {
    const double sapc =
        (std::pow(backgroundY, kNormalBackground) - std::pow(textY, kNormalText)) * kScale;
    return sapc < kLowClip ? 0 : (sapc - kLowOffset) * 100;
  }
  const double sapc =
      (std::pow(backgroundY, kReverseBackground) - std::pow(textY, kReverseText)) * kScale;
  return sapc > -kLowClip ? 0 : (sapc + kLowOffset) * 100;
}

Result<double> ParseMinimumContrast(std::string_view text, std::string_view source) {
  double value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (text.empty() || problem != std::errc() || stop != end || !std::isfinite(value))
    return Error{std::string(source), 0,
                 "the minimum contrast " + quoted + " is not a number such as 4.5"};
  if (value < kLowestMinimumContrast || value > kHighestMinimumContrast)
    return Error{
        std::string(source), 0,
        "the minimum contrast " + quoted + " is outside 1..21, the range of contrast ratios"};
  return value;
}

std::vector<PairContrast> ContrastReport::Failing() const {
  std::vector<PairContrast> failing;
  for (const PairContrast &pair : pairs)
    if (pair.judged && !pair.passes) failing.push_back(pair);
  std::stable_sort(failing.begin(), failing.end(),
                   [](const PairContrast &a, const PairContrast &b) { return a.wcag < b.wcag; });
  return failing;
}

ContrastReport JudgeContrast(const ColourSet &set, std::span<const ColourPairIndices> judged,
                             double threshold) {
  ContrastReport report;
  report.threshold = threshold;
  for (int foreground = 0; foreground < kColourCount; ++foreground)
    for (int background = 0; background < kColourCount; ++background) {
      const Rgb text = set.colours[foreground], back = set.colours[background];
      PairContrast &pair = report.pairs[foreground * kColourCount + background];
      pair.pair = {foreground, background};
      pair.wcag = ContrastRatio(text, back);
      pair.apca = ApcaContrast(text, back);
      pair.passes = pair.wcag >= threshold;
    }
  for (const ColourPairIndices &pair : judged)
    report.pairs[pair.foreground * kColourCount + pair.background].judged = true;
  return report;
}

std::vector<ColourPairIndices> EveryPair() {
  std::vector<ColourPairIndices> pairs;
  for (int foreground = 0; foreground < kColourCount; ++foreground)
    for (int background = 0; background < kColourCount; ++background)
      pairs.push_back({foreground, background});
  return pairs;
}

}  // namespace zoreva
