// check SCHEME | check --settings FILE [--min-contrast R] [--all-pairs] [--json] [--svg FILE]:
// the contrast of the colour pairs the host draws, the pairs below the threshold worst first.
// Exit status 1 when a judged pair is below the threshold.
#include <memory>
#include <nlohmann/json.hpp>

#include "companion/command.h"
#include "companion/contrast_options.h"
#include "companion/contrast_text.h"
#include "companion/files.h"
#include "scheme/svg_picture.h"

namespace zoreva {

namespace {

struct CheckOptions {
  ContrastOptions contrast;
  bool json = false;
  std::string svg;
};

// {"threshold": R, "pairs": [{"foreground": F, "background": B, "wcag": ratio, "apca": Lc,
// "judged": bool, "passes": bool}, ...]}, the 256 pairs in host order.
std::string ReportAsJson(const ContrastReport &report) {
  nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
  for (const PairContrast &pair : report.pairs)
    pairs.push_back({{"foreground", pair.pair.foreground},
                     {"background", pair.pair.background},
                     {"wcag", pair.wcag},
                     {"apca", pair.apca},
                     {"judged", pair.judged},
                     {"passes", pair.passes}});
  nlohmann::ordered_json document = {{"threshold", report.threshold}, {"pairs", pairs}};
  return document.dump() + '\n';
}

std::string ReportAsText(const ColourSet &set, const ContrastReport &report, bool swatches) {
  std::string text = ContrastTable(set, report, swatches);
  const std::vector<PairContrast> failing = report.Failing();
  int judged = 0;
  for (const PairContrast &pair : report.pairs) judged += pair.judged;
  char summary[128];
  std::snprintf(summary, sizeof summary, "\n%zu of %d judged pairs below %g%s\n", failing.size(),
                judged, report.threshold, failing.empty() ? "" : ", worst first:");
  text += summary;
  for (const PairContrast &pair : failing) text += PairLine(pair) + '\n';
  return text;
}

Result<bool> Check(const CheckOptions &options, Console &console) {
  Result<JudgedColours> judged = ReadJudgedColours(options.contrast, "check", console);
  if (!judged) return judged.error();
  const ContrastReport report = JudgeContrast(judged->set, judged->pairs, judged->threshold);
  if (!options.svg.empty())
    if (Status written = WriteWholeFile(options.svg, SchemePicture(judged->set, report)); !written)
      return written.error();
  console.out << (options.json ? ReportAsJson(report)
                               : ReportAsText(judged->set, report, console.swatches));
  return report.Failing().empty();
}

void DefineCheck(CLI::App &command, CommandContext &context) {
  auto options = std::make_shared<CheckOptions>();
  AddContrastOptions(command, options->contrast,
                     "Judges the colours saved in this settings file instead of a scheme's.");
  command.add_flag("--json", options->json, "Prints all 256 pairs as JSON.");
  command
      .add_option("--svg", options->svg, "Also draws the colours and the table into this SVG file.")
      ->type_name("FILE");
  command.callback([options, &context] {
    Result<bool> passes = Check(*options, context.console);
    if (!passes) return Finish(context, passes.error());
    if (!*passes) context.status = kExitBelowThreshold;
  });
}

}  // namespace

extern const Command kCheckCommand{
    "check",
    "Judges the contrast of the colour pairs the host draws; the exit status is 1 when a pair "
    "is below the threshold.",
    DefineCheck,
    {"zoreva-scheme check dusk.itermcolors", "zoreva-scheme check --settings veldra.ini --json",
     "zoreva-scheme check dusk.itermcolors --min-contrast 7 --all-pairs"}};

}  // namespace zoreva
