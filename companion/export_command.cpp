// export --settings FILE --to FORMAT [-o OUT]: the colours saved in the settings file as a
// scheme.
#include <memory>

#include "companion/command.h"
#include "companion/output.h"
#include "companion/scheme_input.h"
#include "companion/settings_colours.h"

namespace zoreva {

namespace {

struct ExportOptions {
  std::string settings, to, output;
};

Status Export(const ExportOptions &options, Console &console) {
  Result<const SchemeFormat *> format = ChosenFormat(options.to, true);
  if (!format) return format.error();
  Result<ColourSet> set = ReadSettingsColours(options.settings, console);
  if (!set) return set.error();
  if (Status refused = RefuseReplacingOtherSettings(options.output, **format); !refused)
    return refused;
  return WriteOutput(options.output, (*format)->write(Scheme{"", *set, {}}), console);
}

void DefineExport(CLI::App &command, CommandContext &context) {
  auto options = std::make_shared<ExportOptions>();
  AddSettingsOption(command, options->settings,
                    "The host's settings file to read; ZOREVA_SETTINGS names it when "
                    "--settings is left out.")
      ->required();
  AddTargetFormatOption(command, options->to);
  AddOutputOption(command, options->output);
  command.callback([options, &context] { Finish(context, Export(*options, context.console)); });
}

}  // namespace

extern const Command kExportCommand{
    "export",
    "Writes the colours saved in the host's settings file as a scheme.",
    DefineExport,
    {"zoreva-scheme export --settings veldra.ini --to kitty -o saved.conf",
     "ZOREVA_SETTINGS=veldra.ini zoreva-scheme export --to alacritty"}};

}  // namespace zoreva
