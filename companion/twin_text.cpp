#include "companion/twin_text.h"

#include <cstdio>

#include "companion/contrast_options.h"
#include "companion/contrast_text.h"

namespace zoreva {

namespace {

std::string Line(const char *format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

std::string Plural(std::size_t count, const char *one, const char *many) {
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

std::string Verdict(const TwinResult &twin) {
  if (!twin.rulesKept)
    return twin.outcome == FixOutcome::kBestWithinBudget
               ? "The search stopped at its budget before it found a set that keeps the twin's "
                 "rules; this is the plain mirror.\n"
               : "No set on the colours' lightness lines keeps the twin's rules; this is the "
                 "plain mirror.\n";
  if (twin.remaining.empty())
    return twin.outcome == FixOutcome::kFullFix
               ? "Every judged pair meets its threshold.\n"
               : "Every judged pair meets its threshold; the search stopped at its budget "
                 "before it proved these the least moves.\n";
  const std::string pairs = Plural(twin.remaining.size(), "judged pair", "judged pairs");
  std::string text =
      twin.outcome == FixOutcome::kLeastShortfallProven
          ? Line(
                "No set within the twin's rules brings %s to %s (total shortfall %.2f, the "
                "least there is):\n",
                pairs.c_str(), twin.remaining.size() == 1 ? "its threshold" : "their thresholds",
                twin.totalShortfall)
          : Line(
                "%s stay short (total shortfall %.2f): the least the search found before its "
                "budget ran out, not proven the least:\n",
                pairs.c_str(), twin.totalShortfall);
  for (const PairContrast &pair : twin.remaining)
    text += Line("  short by %.2f: ", pair.Shortfall()) + PairLine(pair) + '\n';
  return text;
}

}  // namespace

std::string TwinReport(const Scheme &scheme, const TwinResult &twin, const ContrastRule &rule) {
  const std::string name = scheme.name.empty() ? "the scheme" : '"' + scheme.name + '"';
  std::string text = RuleSentence(rule) + '\n';
  text += Line(
      "The %s twin of %s, \"%s\": the plain mirror swaps its background and "
      "foreground and keeps each colour's contrast with the background",
      std::string(ModeName(twin.mode)).c_str(), name.c_str(), twin.twin.name.c_str());
  if (twin.moves.empty()) return text + "; no colour moves from it.\n" + Verdict(twin);
  text += "; these colours move from it:\n";
  for (const ColourChange &move : twin.moves)
    text += Line("%2d %-13s %s -> %s  dE %.4f\n", move.index,
                 std::string(HostColourName(move.index)).c_str(), ToHex(move.before).c_str(),
                 ToHex(move.after).c_str(), move.deltaE);
  text += Line("%s moved, total dE %.4f\n", Plural(twin.moves.size(), "colour", "colours").c_str(),
               twin.totalDeltaE);
  return text + Verdict(twin);
}

}  // namespace zoreva
