// apply SCHEME --settings FILE [--dry-run] [--create] [--force]: the scheme's 16 colours into
// the settings file, recorded in its history.
#include <memory>

#include "companion/command.h"
#include "companion/files.h"
#include "companion/scheme_input.h"
#include "companion/settings_change.h"
#include "companion/settings_colours.h"

namespace zoreva {

namespace {

struct ApplyOptions {
  SchemeInput scheme;
  SettingsTarget target;
  bool dryRun = false;
};

Status Apply(const ApplyOptions &options, Console &console) {
  Result<ColourSet> set = SchemeColours(options.scheme, console);
  if (!set) return set.error();
  const std::string &file = options.target.file;
  if (Status exists = CheckSettingsFileExists(options.target); !exists) return exists;
  Result<SettingsText> current = ReadSettingsFile(PathFromUtf8(file));
  if (!current) return current.error();
  const std::vector<ColourWrite> writes = ColourWrites(*set);
  const std::vector<std::string> changes = DescribedChanges(*current, writes);
  if (options.dryRun) {
    if (changes.empty()) console.out << file << ": nothing would change\n";
    for (const std::string &line : changes) console.out << line << '\n';
    return Done{};
  }
  Result<bool> written = WriteColours(options.target, writes, {"apply", options.scheme.file});
  if (!written) return written.error();
  if (*written)
    console.out << file << ": " << changes.size() << " of 16 colours changed\n";
  else
    console.out << file << ": unchanged, it holds these colours already\n";
  return Done{};
}

void DefineApply(CLI::App &command, CommandContext &context) {
  auto options = std::make_shared<ApplyOptions>();
  AddSchemeInputOptions(command, options->scheme, true);
  AddSettingsOption(command, options->target.file,
                    "The host's settings file to write (the values it held go to its history); "
                    "ZOREVA_SETTINGS names it when --settings is left out.")
      ->required();
  AddSettingsTargetOptions(command, options->target, true);
  command.add_flag("--dry-run", options->dryRun, "Shows what would change and writes nothing.");
  command.callback([options, &context] { Finish(context, Apply(*options, context.console)); });
}

}  // namespace

extern const Command kApplyCommand{
    "apply",
    "Writes a scheme's 16 colours into the host's settings file.",
    DefineApply,
    {"zoreva-scheme apply dusk.itermcolors --settings veldra.ini",
     "zoreva-scheme apply dusk.itermcolors --settings new.ini --create",
     "ZOREVA_SETTINGS=veldra.ini zoreva-scheme apply dusk.itermcolors"}};

}  // namespace zoreva
