// foot's configuration (foot.ini, and the theme files it includes): the [colors] section's
// regular0..regular7 and bright0..bright7, foreground, background, selection-foreground and
// selection-background, each "rrggbb" without a "#"; the cursor's colours are
// "color=<text> <cursor>" in [cursor] (newer releases also take "cursor=" in [colors]).
// "#" starts a comment, also after a value. Other sections and keys are passed over.
#include <charconv>
#include <string>

#include "scheme/formats/format_list.h"
#include "scheme/formats/ini_lines.h"
#include "scheme/formats/scheme_gatherer.h"
#include "scheme/formats/text_lines.h"

namespace zoreva {

namespace {

constexpr IniSyntax kSyntax{"#", true, true};

struct RoleKey {
  std::string_view key;
  SchemeRole role;
};
constexpr RoleKey kRoleKeys[] = {
    {"background", SchemeRole::kBackground},
    {"foreground", SchemeRole::kForeground},
    {"selection-background", SchemeRole::kSelectionBackground},
    {"selection-foreground", SchemeRole::kSelectionForeground},
};

// The ANSI index of "regularN" or "brightN", or -1.
int AnsiOfKey(std::string_view key) {
  for (const auto &[prefix, offset] : {std::pair{"regular", 0}, std::pair{"bright", 8}}) {
    const std::string_view name = prefix;
    if (key.size() == name.size() + 1 && key.starts_with(name) && key.back() >= '0' &&
        key.back() <= '7')
      return key.back() - '0' + offset;
  }
  return -1;
}

std::string KeyOfAnsi(int ansi) {
  return (ansi < 8 ? "regular" : "bright") + std::to_string(ansi % 8);
}

// foot's colours as it reads them, a hexadecimal number up to 0xffffff: "rrggbb", also
// shorter ("ff" is blue), with a "+" or a "0x" before it; no "#".
std::optional<Rgb> FootColour(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0xFFFFFF)
    return std::nullopt;
  return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8 & 0xFF),
             static_cast<std::uint8_t>(value & 0xFF)};
}

Error NotAColour(const std::string &source, int line, std::string_view key,
                 std::string_view value) {
  return Error{source, line,
               std::string(key) + ": \"" + std::string(value) +
                   "\" is not a colour rrggbb (hex digits up to ffffff, no \"#\")"};
}

bool LooksLikeFoot(std::string_view bytes) {
  if (!HasIniSection(bytes, "colors")) return false;
  const Result<std::vector<IniEntry>> entries = ReadIniEntries(bytes, "", kSyntax);
  if (!entries) return false;
  for (const IniEntry &entry : *entries)
    if (entry.section == "colors" && AnsiOfKey(entry.key) >= 0) return true;
  return false;
}

// "color=<text> <cursor>": the two colours, or nothing.
std::optional<std::pair<Rgb, Rgb>> CursorColours(std::string_view value) {
  const auto [text, cursor] = SplitAtFirstBlank(value);
  const std::optional<Rgb> first = FootColour(text), second = FootColour(cursor);
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

Result<Scheme> ReadFoot(std::string_view bytes, const ReadRequest &request) {
  const Result<std::vector<IniEntry>> entries = ReadIniEntries(bytes, request.source, kSyntax);
  if (!entries) return entries.error();
  // foot reads its configuration line by line, a later setting replacing the earlier.
  SchemeGatherer colours(request, RepeatRule::kLastWins, [](int ansi) {
    return KeyOfAnsi(ansi) + " (" + std::string(AnsiColourName(ansi)) + ")";
  });
  for (const IniEntry &entry : *entries) {
    const bool cursorColours = (entry.section == "cursor" && entry.key == "color") ||
                               (entry.section == "colors" && entry.key == "cursor");
    if (cursorColours) {
      const std::optional<std::pair<Rgb, Rgb>> cursor = CursorColours(entry.value);
      if (!cursor)
        return Error{request.source, entry.line,
                     "[" + std::string(entry.section) + "] " + std::string(entry.key) + ": \"" +
                         std::string(entry.value) +
                         "\" is not two colours \"rrggbb rrggbb\" (the text's, then the cursor's)"};
      if (Status added = colours.Role(SchemeRole::kCursorText, cursor->first, entry.line); !added)
        return added.error();
      if (Status added = colours.Role(SchemeRole::kCursor, cursor->second, entry.line); !added)
        return added.error();
      continue;
    }
    if (entry.section != "colors") continue;
    for (const RoleKey &role : kRoleKeys)
      if (entry.key == role.key) {
        const std::optional<Rgb> colour = FootColour(entry.value);
        if (!colour) return NotAColour(request.source, entry.line, entry.key, entry.value);
        if (Status added = colours.Role(role.role, colour, entry.line); !added)
          return added.error();
      }
    const int ansi = AnsiOfKey(entry.key);
    if (ansi < 0) continue;
    const std::optional<Rgb> colour = FootColour(entry.value);
    if (!colour) return NotAColour(request.source, entry.line, entry.key, entry.value);
    if (Status added = colours.Colour(ansi, *colour, entry.line); !added) return added.error();
  }
  return colours.Finish();
}

std::string Hex(Rgb colour) { return ToHex(colour).substr(1); }

// The cursor's colours go into [cursor] as "color=", which every release of foot reads.
std::string WriteFoot(const Scheme &scheme) {
  const std::array<Rgb, kColourCount> ansi = ToAnsiOrder(scheme.set);
  const SchemeRoles &roles = scheme.roles;
  std::string text;  // the format has no place for the scheme's name
  if (roles.cursor || roles.cursorText)
    text += "[cursor]\ncolor=" + Hex(roles.cursorText.value_or(ansi[0])) + " " +
            Hex(roles.cursor.value_or(ansi[7])) + "\n\n";
  text += "[colors]\n";
  for (const RoleKey &role : kRoleKeys)
    if (const std::optional<Rgb> colour = RoleColour(roles, role.role))
      text += std::string(role.key) + "=" + Hex(*colour) + "\n";
  for (int i = 0; i < kColourCount; ++i) text += KeyOfAnsi(i) + "=" + Hex(ansi[i]) + "\n";
  return text;
}

}  // namespace

const SchemeFormat kFootFormat{
    "foot",   "foot: [colors] regular0=rrggbb lines (foot.ini, .ini)",
    {".ini"}, LooksLikeFoot,
    ReadFoot, WriteFoot,
};

}  // namespace zoreva
