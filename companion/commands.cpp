#include "companion/command.h"

namespace zoreva {

std::span<const CommandAdder> Commands() {
  static constexpr CommandAdder kCommands[] = {
      AddApplyCommand, AddExportCommand, AddConvertCommand, AddShowCommand,
      AddCheckCommand, AddFixCommand,    AddHistoryCommand, AddUndoCommand,
  };
  return kCommands;
}

void Finish(CommandContext &context, const Status &outcome) {
  if (outcome.ok()) return;
  context.console.err << outcome.error().Text() << '\n';
  context.status = kExitBadInput;
}

}  // namespace zoreva
