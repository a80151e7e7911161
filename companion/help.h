// How --help reads: the usage line, the command's sentence, each option with its value's
// name and a sentence wrapped to the width of a terminal, and examples at the end.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <span>
#include <string_view>

namespace zoreva {

std::shared_ptr<CLI::Formatter> HelpFormatter();

// "Examples:" and one indented line each, for a command's footer.
std::string ExamplesText(std::span<const std::string_view> examples);

}  // namespace zoreva
