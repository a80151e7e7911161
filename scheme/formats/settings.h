// The host's own settings file as a scheme: section [ZorOruru], keys Kolor0 .. Kolor15 in
// the host's order, each the signed decimal of the palette entry 0x02BBGGRR, read with the
// same strict parser as the host. The scheme reader (kSettingsFormat) needs all 16; what
// is saved, key by key, serves programs that fill gaps with the host's own colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostfacts/settings_contract.h"
#include "scheme/colour_set.h"
#include "settings/settings_file.h"

namespace zoreva {

inline constexpr std::string_view kColourSection = host::kSettingsSection;

// "Kolor0" .. "Kolor15" for the host index.
std::string ColourKey(int host);

struct SavedColour {
  enum class State { kRead, kMissing, kUnreadable };
  State state = State::kMissing;
  std::string text;         // the stored value, when there is one
  std::uint32_t entry = 0;  // the palette entry, when read; its top byte may differ from 0x02
  Rgb colour;               // the entry's colour (the host does not show the top byte)
};

// Every key of the section, in host order, as the host would read it.
std::array<SavedColour, kColourCount> ReadSavedColours(const SettingsText &settings);

// Kolor0 .. Kolor15 = the set's entries (top byte 0x02), for UpdateSettingsFile.
std::vector<SettingAssignment> ColourAssignments(const ColourSet &set);

}  // namespace zoreva
