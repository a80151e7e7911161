// fix SCHEME [--to FORMAT] [-o OUT] | fix --settings FILE, with --min-contrast R and
// --all-pairs: the smallest lightness change that brings every judged pair to the threshold.
// The fixed scheme goes to OUT (standard output without -o) in the scheme's own format or
// FORMAT, or into the settings file as apply writes it; the report of the changes goes to
// standard output, or to standard error when the scheme itself goes there. Exit status 1
// when some pairs could not be brought to the threshold: the best set found is still
// written, since it is the closest there is, and in a settings file undo takes it back.
// --dry-run prints the report and writes nothing.
#include <cstdio>
#include <memory>

#include "companion/command.h"
#include "companion/contrast_options.h"
#include "companion/contrast_text.h"
#include "companion/files.h"
#include "companion/output.h"
#include "companion/settings_change.h"
#include "companion/settings_colours.h"
#include "scheme/fix.h"

namespace zoreva {

namespace {

struct FixOptions {
  ContrastOptions contrast;
  std::string to, output;
  SettingsTarget target;  // --force; the file is --settings
  bool dryRun = false;
};

std::string FixReport(const FixResult &fixed, double threshold) {
  std::string text;
  char line[128];
  for (const ColourChange &change : fixed.changes) {
    std::snprintf(line, sizeof line, "%2d %-13.*s %s -> %s  dE %.4f\n", change.index,
                  static_cast<int>(HostColourName(change.index).size()),
                  HostColourName(change.index).data(), ToHex(change.before).c_str(),
                  ToHex(change.after).c_str(), change.deltaE);
    text += line;
  }
  if (fixed.changes.empty())
    text += "No colour changed.\n";
  else {
    std::snprintf(line, sizeof line, "%zu colour%s changed, total dE %.4f\n", fixed.changes.size(),
                  fixed.changes.size() == 1 ? "" : "s", fixed.totalDeltaE);
    text += line;
  }
  if (fixed.remaining.empty()) {
    std::snprintf(line, sizeof line, "Every judged pair meets %g.\n", threshold);
    return text + line;
  }
  std::snprintf(
      line, sizeof line,
      "No lightness moves bring these %zu judged pairs to %g (ratio, then how far short):\n",
      fixed.remaining.size(), threshold);
  text += line;
  for (const PairContrast &pair : fixed.remaining) {
    std::snprintf(line, sizeof line, "  short by %.2f: ", threshold - pair.wcag);
    text += line + PairLine(pair) + '\n';
  }
  return text;
}

// The format the fixed scheme is written in: --to, else the one it was read in.
Result<const SchemeFormat *> OutputFormat(const FixOptions &options) {
  if (!options.to.empty()) return ChosenFormat(options.to, true);
  const SchemeInput &input = options.contrast.scheme;
  Result<const SchemeFormat *> format = ChosenFormat(input.from, false);
  if (input.from.empty()) {
    Result<std::string> bytes = ReadWholeFile(input.file);
    if (!bytes) return bytes.error();
    format = DetectSchemeFormat(input.file, *bytes);
  }
  if (!format) return format.error();
  if (!(*format)->write)
    return Error{input.file, 0,
                 "the format " + std::string((*format)->name) +
                     " is only read; name the format to write with --to: " + FormatNames(true)};
  return format;
}

Result<bool> Fix(const FixOptions &options, Console &console) {
  Result<JudgedColours> judged = ReadJudgedColours(options.contrast, "fix", console);
  if (!judged) return judged.error();
  const bool toSettings = !options.contrast.settings.empty();
  Result<const SchemeFormat *> format = nullptr;
  if (!toSettings && !(format = OutputFormat(options))) return format.error();

  const FixResult fixed = FixContrast(judged->set, judged->pairs, judged->threshold);
  const std::string report = FixReport(fixed, judged->threshold);
  if (options.dryRun) {
    console.out << report << "Nothing was written (--dry-run).\n";
  } else if (toSettings) {
    const std::vector<ColourWrite> all = ColourWrites(fixed.colours);
    std::vector<ColourWrite> writes;
    for (const ColourChange &change : fixed.changes) writes.push_back(all[change.index]);
    if (!writes.empty()) {
      SettingsTarget target = options.target;
      target.file = options.contrast.settings;
      const ContrastOptions &contrast = options.contrast;
      const std::string command =
          std::string("fix") + (contrast.allPairs ? " --all-pairs" : "") +
          (contrast.minContrast != "4.5" ? " --min-contrast " + contrast.minContrast : "");
      Result<bool> written = WriteColours(target, writes, {command, ""});
      if (!written) return written.error();
    }
    console.out << report;
    if (!writes.empty() && !fixed.remaining.empty())
      console.out << "The best set found was written; \"zoreva-scheme undo --settings "
                  << options.contrast.settings << "\" puts back the colours from before.\n";
  } else {
    if (Status refused = RefuseReplacingOtherSettings(options.output, **format); !refused)
      return refused.error();
    (options.output.empty() ? console.err : console.out) << report;
    if (Status written =
            WriteOutput(options.output, (*format)->write(Scheme{"", fixed.colours, {}}), console);
        !written)
      return written.error();
  }
  return fixed.remaining.empty();
}

void DefineFix(CLI::App &command, CommandContext &context) {
  auto options = std::make_shared<FixOptions>();
  CLI::Option *settings = AddContrastOptions(
      command, options->contrast,
      "Fixes the colours saved in this settings file instead of a scheme's, and writes them "
      "back into it.");
  settings->excludes(command
                         .add_option("--to", options->to,
                                     "Writes the fixed scheme in this format instead of its own: " +
                                         FormatNames(true) + ".")
                         ->type_name("FORMAT"));
  settings->excludes(AddOutputOption(command, options->output));
  command.add_flag("--dry-run", options->dryRun, "Shows the report and writes nothing.");
  AddSettingsTargetOptions(command, options->target, false);
  command.callback([options, &context] {
    Result<bool> fixedAll = Fix(*options, context.console);
    if (!fixedAll) return Finish(context, fixedAll.error());
    if (!*fixedAll) context.status = kExitBelowThreshold;
  });
}

}  // namespace

extern const Command kFixCommand{
    "fix",
    "Changes the colours' lightness as little as brings every judged pair to the threshold.",
    DefineFix,
    {"zoreva-scheme fix dusk.itermcolors -o dusk-fixed.itermcolors",
     "zoreva-scheme fix dusk.itermcolors --to kitty --min-contrast 7",
     "zoreva-scheme fix --settings veldra.ini --dry-run"}};

}  // namespace zoreva
