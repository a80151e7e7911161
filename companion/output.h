// Where a subcommand's result goes: the file -o names, else standard output.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

#include "common/result.h"
#include "companion/companion.h"

namespace zoreva {

CLI::Option *AddOutputOption(CLI::App &command, std::string &file);
Status WriteOutput(const std::string &file, std::string_view bytes, Console &console);

}  // namespace zoreva
