// undo --settings FILE [--entry N] [--dry-run] [--create] [--force]: puts back the colours
// the last write (or entry N of the history) replaced. The undo is itself a write and is
// recorded, so a second undo returns to where the first began.
#include <charconv>
#include <memory>

#include "companion/command.h"
#include "companion/files.h"
#include "companion/settings_change.h"
#include "companion/settings_colours.h"
#include "companion/settings_history.h"

namespace zoreva {

namespace {

struct UndoOptions {
  SettingsTarget target;
  std::string entry;  // --entry N, 1 the oldest; the last when empty
  bool dryRun = false;
};

std::string EntryTitle(const HistoryEntry &entry) {
  if (entry.command == "undo") return "the undo of " + entry.time;
  return "\"" + entry.command + (entry.scheme.empty() ? "" : " " + entry.scheme) + "\" of " +
         entry.time;
}

Status Undo(const UndoOptions &options, Console &console) {
  const std::string &file = options.target.file;
  const std::filesystem::path path = PathFromUtf8(file);
  Result<std::vector<HistoryEntry>> history = ReadHistory(path);
  if (!history) return history.error();
  if (history->empty())
    return Error{file, 0, "no history, so nothing to undo: no write of this program is recorded"};
  std::size_t number = history->size();
  if (!options.entry.empty()) {
    const char *end = options.entry.data() + options.entry.size();
    const auto [stop, error] = std::from_chars(options.entry.data(), end, number);
    if (error != std::errc() || stop != end || number < 1 || number > history->size())
      return Error{file, 0,
                   "--entry " + options.entry + ": the history has entries 1 to " +
                       std::to_string(history->size())};
  }
  const HistoryEntry &entry = (*history)[number - 1];
  std::vector<ColourWrite> writes;
  for (int host = 0; host < kColourCount; ++host) writes.push_back({host, entry.replaced[host]});

  if (Status exists = CheckSettingsFileExists(options.target); !exists) return exists;
  if (options.dryRun) {
    Result<SettingsText> current = ReadSettingsFile(path);
    if (!current) return current.error();
    const std::vector<std::string> changes = DescribedChanges(*current, writes);
    ShowDryRun(options.target, changes, console);
    return Done{};
  }
  Result<bool> written = WriteColours(options.target, writes, {"undo", ""});
  if (!written) return written.error();
  if (*written)
    console.out << file << ": the colours from before " << EntryTitle(entry) << " are back\n";
  else
    console.out << file << ": unchanged, it holds the colours from before " << EntryTitle(entry)
                << " already\n";
  return Done{};
}

void DefineUndo(CLI::App &command, CommandContext &context) {
  auto options = std::make_shared<UndoOptions>();
  AddSettingsOption(command, options->target.file, "The host's settings file to put back.")
      ->required();
  command
      .add_option("--entry", options->entry,
                  "Puts back the colours from before entry N of the history instead (1 is the "
                  "oldest, as history lists them).")
      ->type_name("N");
  AddSettingsTargetOptions(command, options->target, true);
  command.add_flag("--dry-run", options->dryRun, "Shows what would change and writes nothing.");
  command.callback([options, &context] { Finish(context, Undo(*options, context.console)); });
}

}  // namespace

extern const Command kUndoCommand{
    "undo",
    "Puts back the colours the last write into the settings file replaced; undo again to return.",
    DefineUndo,
    {"zoreva-scheme undo --settings veldra.ini",
     "zoreva-scheme undo --settings veldra.ini --entry 1 --dry-run"}};

}  // namespace zoreva
