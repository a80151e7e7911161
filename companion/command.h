// What every subcommand shares: the console it writes to, the exit status it leaves, and
// the list of subcommands. A subcommand is one file with one Add...Command function,
// declared here and listed once in commands.cpp.
#pragma once

#include <CLI/CLI.hpp>
#include <span>

#include "common/result.h"
#include "companion/companion.h"

namespace zoreva {

struct CommandContext {
  Console &console;
  int status = kExitDone;
};

// Reports a subcommand's outcome: an error goes to standard error as "FILE:LINE: what" and
// makes the exit status 2.
void Finish(CommandContext &context, const Status &outcome);

using CommandAdder = void (*)(CLI::App &program, CommandContext &context);

void AddApplyCommand(CLI::App &program, CommandContext &context);
void AddExportCommand(CLI::App &program, CommandContext &context);
void AddConvertCommand(CLI::App &program, CommandContext &context);
void AddShowCommand(CLI::App &program, CommandContext &context);
void AddCheckCommand(CLI::App &program, CommandContext &context);
void AddFixCommand(CLI::App &program, CommandContext &context);
void AddHistoryCommand(CLI::App &program, CommandContext &context);
void AddUndoCommand(CLI::App &program, CommandContext &context);

// Every subcommand, in the order --help lists them.
std::span<const CommandAdder> Commands();

}  // namespace zoreva
