#include <memory>

#include "companion/command.h"
#include "zoreva_version.h"

namespace zoreva {

int RunCompanion(const std::vector<std::string> &arguments, Console &console) {
  CLI::App program("Brings colour schemes into the host's settings and takes them out again.",
                   "zoreva-scheme");
  program.set_version_flag("--version", std::string("zoreva-scheme ") + ZOREVA_VERSION);
  program.require_subcommand(1);
  // "/tmp/dusk.conf" is a file name on Windows too, never an option.
  program.allow_windows_style_options(false);
  program.failure_message([](const CLI::App *app, const CLI::Error &error) {
    return app->get_name() + ": " + error.what() + "\nRun with --help for more information.\n";
  });
  CommandContext context{console};
  for (const CommandAdder add : Commands()) add(program, context);

  // CLI11 parses argv-style; the program's name comes first.
  std::vector<const char *> argv = {"zoreva-scheme"};
  for (const std::string &argument : arguments) argv.push_back(argument.c_str());
  try {
    program.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError &error) {
    const int status = program.exit(error, console.out, console.err);
    return status == 0 ? kExitDone : kExitBadInput;
  }
  // A result that did not reach standard output (a full disk, a closed stream) is no success.
  console.out.flush();
  if (!console.out && context.status != kExitBadInput) {
    console.err << "<stdout>: could not be written\n";
    return kExitBadInput;
  }
  return context.status;
}

}  // namespace zoreva
