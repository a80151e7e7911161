// apply SCHEME --settings FILE [--dry-run]: the scheme's 16 colours into the settings file.
#include <memory>

#include "companion/command.h"
#include "companion/files.h"
#include "companion/scheme_input.h"
#include "companion/settings_colours.h"

namespace zoreva {

namespace {

struct ApplyOptions {
  SchemeInput scheme;
  std::string settings;
  bool dryRun = false;
};

std::string Described(const std::optional<std::string> &value) {
  if (!value) return "(missing)";
  const std::optional<Rgb> colour = ColourOfValue(*value);
  return *value + (colour ? " " + ToHex(*colour) : "");
}

// One line per key whose value the scheme changes:
// "Kolor1 (blue): 11141120 #0000aa -> 46237230 #2e86c1".
std::vector<std::string> Changes(const SettingsText &current, const ColourSet &set) {
  SettingsText changed = current;
  std::vector<std::string> lines;
  const std::vector<SettingAssignment> assignments = ColourAssignments(set);
  for (int host = 0; host < kColourCount; ++host) {
    const SettingAssignment &assignment = assignments[host];
    if (!changed.Set(assignment.section, assignment.key, assignment.value)) continue;
    lines.push_back(assignment.key + " (" + std::string(HostColourName(host)) +
                    "): " + Described(current.Value(assignment.section, assignment.key)) + " -> " +
                    Described(assignment.value));
  }
  return lines;
}

Status Apply(const ApplyOptions &options, Console &console) {
  Result<ColourSet> set = SchemeColours(options.scheme, console);
  if (!set) return set.error();
  const std::filesystem::path path = PathFromUtf8(options.settings);
  Result<SettingsText> current = ReadSettingsFile(path);
  if (!current) return current.error();
  const std::vector<std::string> changes = Changes(*current, *set);
  if (options.dryRun) {
    if (changes.empty()) console.out << options.settings << ": nothing would change\n";
    for (const std::string &line : changes) console.out << line << '\n';
    return Done{};
  }
  Result<bool> written = UpdateSettingsFile(path, ColourAssignments(*set));
  if (!written) return written.error();
  if (*written)
    console.out << options.settings << ": " << changes.size() << " of 16 colours changed\n";
  else
    console.out << options.settings << ": unchanged, it holds these colours already\n";
  return Done{};
}

void DefineApply(CLI::App &command, CommandContext &context) {
  auto options = std::make_shared<ApplyOptions>();
  AddSchemeInputOptions(command, options->scheme, true);
  AddSettingsOption(command, options->settings,
                    "The host's settings file to write; it is created when it does not exist, "
                    "and ZOREVA_SETTINGS names it when --settings is left out.")
      ->required();
  command.add_flag("--dry-run", options->dryRun, "Shows what would change and writes nothing.");
  command.callback([options, &context] { Finish(context, Apply(*options, context.console)); });
}

}  // namespace

extern const Command kApplyCommand{
    "apply",
    "Writes a scheme's 16 colours into the host's settings file.",
    DefineApply,
    {"zoreva-scheme apply dusk.itermcolors --settings veldra.ini",
     "zoreva-scheme apply dusk.itermcolors --settings veldra.ini --dry-run",
     "ZOREVA_SETTINGS=veldra.ini zoreva-scheme apply dusk.itermcolors"}};

}  // namespace zoreva
