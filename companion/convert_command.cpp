// convert SCHEME --to FORMAT [-o OUT]: a scheme from one format into another.
#include <memory>

#include "companion/command.h"
#include "companion/output.h"
#include "companion/scheme_input.h"

namespace zoreva {

namespace {

struct ConvertOptions {
  SchemeInput scheme;
  std::string to, output;
};

Status Convert(const ConvertOptions &options, Console &console) {
  Result<const SchemeFormat *> format = ChosenFormat(options.to, true);
  if (!format) return format.error();
  Result<Scheme> scheme = ReadScheme(options.scheme, console);
  if (!scheme) return scheme.error();
  if (Status refused = RefuseReplacingOtherSettings(options.output, **format); !refused)
    return refused;
  return WriteOutput(options.output, (*format)->write(*scheme), console);
}

void DefineConvert(CLI::App &command, CommandContext &context) {
  auto options = std::make_shared<ConvertOptions>();
  AddSchemeInputOptions(command, options->scheme, true);
  AddTargetFormatOption(command, options->to);
  AddOutputOption(command, options->output);
  command.callback([options, &context] { Finish(context, Convert(*options, context.console)); });
}

}  // namespace

extern const Command kConvertCommand{
    "convert",
    "Writes a scheme in another format.",
    DefineConvert,
    {"zoreva-scheme convert dusk.itermcolors --to kitty -o dusk.conf",
     "zoreva-scheme convert dusk.itermcolors --to windows-terminal"}};

}  // namespace zoreva
