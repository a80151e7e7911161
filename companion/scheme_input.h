// Reading a scheme named on the command line: SCHEME, --from FORMAT and --name NAME, shared
// by every subcommand that takes a scheme file.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "common/result.h"
#include "companion/companion.h"
#include "scheme/formats.h"
#include "scheme/scheme.h"

namespace zoreva {

struct SchemeInput {
  std::string file, from, name;
};

// Adds the positional SCHEME with --from and --name; SCHEME is required unless another
// source (such as --settings) may stand in for it.
CLI::Option *AddSchemeInputOptions(CLI::App &command, SchemeInput &input, bool required);
// Adds --from and --name alone, for a command that takes several scheme files.
void AddSchemeChoiceOptions(CLI::App &command, SchemeInput &input);

// Adds the required --to FORMAT, listing the formats that can be written.
CLI::Option *AddTargetFormatOption(CLI::App &command, std::string &to);

// The format --from or --to names; an unknown name, or one that cannot be written when a
// writer is wanted, is an error listing the formats that can.
Result<const SchemeFormat *> ChosenFormat(std::string_view name, bool writerWanted);
// "itermcolors, windows-terminal, ...": the formats for --help, all or only the writable.
std::string FormatNames(bool writableOnly);

// What standard input is called in messages; "-" names it on the command line.
inline constexpr std::string_view kStandardInputName = "<stdin>";

// Reads the scheme: its format from --from, else from the file name's extension, else from
// the content; "-" reads it from standard input (its format from --from or the content).
// Included files are read from the disk. A reader's remarks go to standard error.
Result<Scheme> ReadScheme(const SchemeInput &input, Console &console);
// The same, for commands that need only the 16 colours.
Result<ColourSet> SchemeColours(const SchemeInput &input, Console &console);

}  // namespace zoreva
