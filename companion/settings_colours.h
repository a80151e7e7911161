// The 16 colours in the host's settings file: section [ZorOruru], keys Kolor0..Kolor15 in
// host order, each the decimal text of the 32-bit palette entry (top byte 0x02), the form
// the plug-in reads at start.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "common/result.h"
#include "companion/companion.h"
#include "scheme/colour_set.h"
#include "scheme/formats/settings.h"  // kColourSection, ColourKey, ColourAssignments, saved keys
#include "settings/settings_file.h"

namespace zoreva {

// The colour a stored value stands for, read as the host reads "%ld": a signed 32-bit
// decimal; nothing for any other text.
std::optional<Rgb> ColourOfValue(std::string_view value);

struct SettingsColours {
  ColourSet set;
  std::vector<std::string> warnings;  // one per key missing or not a number
};
// The colours the file holds; a key that is missing or does not read as a number takes
// the host's default colour for its index, and is named in a warning.
SettingsColours ColoursInSettings(const SettingsText &text);

// Adds --settings FILE.
CLI::Option *AddSettingsOption(CLI::App &command, std::string &file, std::string description);
// Adds --settings FILE as the other source than SCHEME, after the scheme's options: giving
// both, or --from or --name with it, is a usage error. The description gets a sentence on
// ZOREVA_SETTINGS, which stands in when neither SCHEME nor --settings is given.
CLI::Option *AddSettingsInsteadOfScheme(CLI::App &command, std::string &file,
                                        std::string description);
// The colours of an existing settings file, its warnings written to standard error.
Result<ColourSet> ReadSettingsColours(const std::string &file, Console &console);

}  // namespace zoreva
