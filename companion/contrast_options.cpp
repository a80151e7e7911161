#include "companion/contrast_options.h"

#include <utility>

#include "companion/host_pairs.h"
#include "companion/settings_colours.h"

namespace zoreva {

CLI::Option *AddContrastOptions(CLI::App &command, ContrastOptions &options,
                                std::string settingsDescription) {
  AddSchemeInputOptions(command, options.scheme, false);
  CLI::Option *settings =
      AddSettingsInsteadOfScheme(command, options.settings, std::move(settingsDescription));
  command
      .add_option("--min-contrast", options.minContrast,
                  "The lowest WCAG 2 contrast ratio a judged pair may have, from 1 to 21; "
                  "4.5, WCAG AA for body text, when left out.")
      ->type_name("R");
  command.add_flag("--all-pairs", options.allPairs,
                   "Judges all 256 pairs, not only those the host draws text in.");
  return settings;
}

Result<JudgedColours> ReadJudgedColours(const ContrastOptions &options, const char *command,
                                        Console &console) {
  const std::string program = std::string("zoreva-scheme ") + command;
  if (options.scheme.file.empty() == options.settings.empty())
    return Error{program, 0, "give either SCHEME or --settings FILE"};
  Result<double> threshold = ParseMinimumContrast(options.minContrast, program + " --min-contrast");
  if (!threshold) return threshold.error();
  Result<ColourSet> set = options.settings.empty() ? SchemeColours(options.scheme, console)
                                                   : ReadSettingsColours(options.settings, console);
  if (!set) return set.error();
  return JudgedColours{*set, JudgedPairs(options.allPairs), *threshold};
}

}  // namespace zoreva
