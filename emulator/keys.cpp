#include "emulator/keys.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zoreva {

namespace {

// Scan codes of the keys that type characters, US layout, unshifted and shifted.
struct CharacterScan {
  const char *plain, *shifted;
  std::uint8_t firstScan;
};
constexpr CharacterScan kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

struct NamedKey {
  const char *name;
  KeyCode code;
};
constexpr NamedKey kNamedKeys[] = {
    {"Esc", bios::kEsc},
    {"Enter", bios::kEnter},
    {"Tab", bios::kTab},
    {"S-Tab", bios::kShiftTab},
    {"BSpace", bios::kBackspace},
    {"Up", bios::kUp},
    {"Down", bios::kDown},
    {"Left", bios::kLeft},
    {"Right", bios::kRight},
    {"PgUp", bios::kPageUp},
    {"PgDn", bios::kPageDown},
    {"Home", bios::kHome},
    {"End", bios::kEnd},
    {"Space", 0x3920},
    {"Minus", 0x0C2D},
};

}  // namespace

KeyCode FunctionKey(int n, KeyModifier modifier) {
  const int m = static_cast<int>(modifier);
  if (n <= 10) {
    constexpr int kFirst[] = {0x3B, 0x54, 0x5E, 0x68};
    return static_cast<KeyCode>((kFirst[m] + n - 1) << 8);
  }
  return static_cast<KeyCode>((0x85 + 2 * m + (n - 11)) << 8);
}

KeyCode CharacterKey(char character) {
  if (character == ' ') return 0x3920;
  for (const CharacterScan &row : kRows) {
    for (const char *set : {row.plain, row.shifted}) {
      const char *found = std::strchr(set, character);
      if (character && found)
        return static_cast<KeyCode>((row.firstScan + (found - set)) << 8 |
                                    static_cast<unsigned char>(character));
    }
  }
  return static_cast<unsigned char>(character);
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
  for (const NamedKey &key : kNamedKeys)
    if (name == key.name) return key.code;
  KeyModifier modifier = KeyModifier::kNone;
  std::string_view rest = name;
  if (rest.size() > 2 && rest[1] == '-') {
    switch (rest[0]) {
      case 'S': modifier = KeyModifier::kShift; break;
      case 'C': modifier = KeyModifier::kCtrl; break;
      case 'A': modifier = KeyModifier::kAlt; break;
      default: return std::nullopt;
    }
    rest.remove_prefix(2);
  }
  if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F' && std::isdigit(rest[1]) &&
      (rest.size() == 2 || std::isdigit(rest[2]))) {
    const int n = std::atoi(std::string(rest.substr(1)).c_str());
    if (n >= 1 && n <= 12) return FunctionKey(n, modifier);
    return std::nullopt;
  }
  if (modifier != KeyModifier::kNone) return std::nullopt;
  if (name.size() > 2 && name.substr(0, 2) == "0x") {
    char *end = nullptr;
    const std::string digits(name.substr(2));
    const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    if (*end == '\0' && value <= 0xFFFF) return static_cast<KeyCode>(value);
    return std::nullopt;
  }
  if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0])))
    return CharacterKey(name[0]);
  return std::nullopt;
}

std::string KeyName(KeyCode key) {
  for (const NamedKey &named : kNamedKeys)
    if (named.code == key) return named.name;
  constexpr const char *kPrefixes[] = {"", "S-", "C-", "A-"};
  for (int m = 0; m < 4; ++m)
    for (int n = 1; n <= 12; ++n)
      if (FunctionKey(n, static_cast<KeyModifier>(m)) == key)
        return kPrefixes[m] + std::string("F") + std::to_string(n);
  const char character = KeyCharacter(key);
  if (character > 0x20 && character < 0x7F && CharacterKey(character) == key)
    return std::string(1, character);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", key);
  return hex;
}

std::vector<std::string_view> NamedKeyNames() {
  std::vector<std::string_view> names;
  for (const NamedKey &key : kNamedKeys) names.push_back(key.name);
  return names;
}

std::optional<std::vector<KeyCode>> KeysFromScript(std::string_view script, std::string *error) {
  std::vector<KeyCode> keys;
  std::size_t at = 0;
  while (at < script.size()) {
    if (script[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(script.find(' ', at), script.size());
    const std::string_view name = script.substr(at, end - at);
    const std::optional<KeyCode> key = KeyFromName(name);
    if (!key) {
      if (error) *error = "unknown key name \"" + std::string(name) + "\"";
      return std::nullopt;
    }
    keys.push_back(*key);
    at = end;
  }
  return keys;
}

}  // namespace zoreva
