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
  Result<ColourSet> set = ReadScheme(options.scheme, console);
  if (!set) return set.error();
  if (Status refused = RefuseReplacingOtherSettings(options.output, **format); !refused)
    return refused;
  return WriteOutput(options.output, (*format)->write(*set), console);
}

}  // namespace

void AddConvertCommand(CLI::App &program, CommandContext &context) {
  CLI::App *command = program.add_subcommand("convert", "Write a scheme in another format");
  auto options = std::make_shared<ConvertOptions>();
  AddSchemeInputOptions(*command, options->scheme, true);
  AddTargetFormatOption(*command, options->to);
  AddOutputOption(*command, options->output);
  command->callback([options, &context] { Finish(context, Convert(*options, context.console)); });
}

}  // namespace zoreva
