#include "companion/settings_colours.h"

#include <cstdint>

#include "companion/files.h"
#include "settings/setting_values.h"

namespace zoreva {

std::optional<Rgb> ColourOfValue(std::string_view text) {
  const std::optional<std::int32_t> entry = ParseDecimalValue(text);
  if (!entry) return std::nullopt;
  return FromPaletteEntry(static_cast<std::uint32_t>(*entry));
}

SettingsColours ColoursInSettings(const SettingsText &text) {
  SettingsColours found{HostDefaultColours(), {}};
  const std::array<SavedColour, kColourCount> saved = ReadSavedColours(text);
  for (int host = 0; host < kColourCount; ++host) {
    if (saved[host].state == SavedColour::State::kRead) {
      found.set.colours[host] = saved[host].colour;
      continue;
    }
    const std::string key = ColourKey(host);
    const std::string problem = saved[host].state == SavedColour::State::kMissing
                                    ? key + " is missing"
                                    : key + " \"" + saved[host].text + "\" is not a number";
    found.warnings.push_back(problem + "; it takes the host's default colour " +
                             ToHex(found.set.colours[host]) + " (" +
                             std::string(HostColourName(host)) + ")");
  }
  return found;
}

CLI::Option *AddSettingsOption(CLI::App &command, std::string &file, std::string description) {
  return command.add_option("--settings", file, std::move(description))->type_name("FILE");
}

CLI::Option *AddSettingsInsteadOfScheme(CLI::App &command, std::string &file,
                                        std::string description) {
  CLI::Option *settings = AddSettingsOption(
      command, file,
      std::move(description) +
          " ZOREVA_SETTINGS names it when neither SCHEME nor --settings is given.");
  for (const char *scheme : {"SCHEME", "--from", "--name"}) settings->excludes(scheme);
  return settings;
}

Result<ColourSet> ReadSettingsColours(const std::string &file, Console &console) {
  Result<std::string> bytes = ReadWholeFile(file, kSettingsFileLimit);
  if (!bytes) return bytes.error();
  Result<SettingsText> text = SettingsText::Parse(std::move(*bytes), file);
  if (!text) return text.error();
  SettingsColours found = ColoursInSettings(*text);
  for (const std::string &warning : found.warnings)
    console.err << file << ": warning: " << warning << '\n';
  return found.set;
}

}  // namespace zoreva
