// Kitty's colour settings (.conf): "color0 #rrggbb" lines, "#" comments, and the colours of
// the screen's parts (background, foreground, cursor, cursor_text_color, selection_background,
// selection_foreground; "none" leaves one to the terminal). Theme files name themselves in a
// "## name: ..." comment. Other settings (fonts, include, ...) are passed over.
#include <string>

#include "scheme/formats/format_list.h"
#include "scheme/formats/scheme_gatherer.h"
#include "scheme/formats/text_lines.h"

namespace zoreva {

namespace {

bool IsSetting(std::string_view text) { return !text.empty() && text.front() != '#'; }

struct RoleKey {
  std::string_view key;
  SchemeRole role;
};
constexpr RoleKey kRoleKeys[] = {{"background", SchemeRole::kBackground},
                                 {"foreground", SchemeRole::kForeground},
                                 {"cursor", SchemeRole::kCursor},
                                 {"cursor_text_color", SchemeRole::kCursorText},
                                 {"selection_background", SchemeRole::kSelectionBackground},
                                 {"selection_foreground", SchemeRole::kSelectionForeground}};

const RoleKey *FindRoleKey(std::string_view key) {
  for (const RoleKey &role : kRoleKeys)
    if (role.key == key) return &role;
  return nullptr;
}

// The name of a "## name: Dracula" comment line, or nothing.
std::optional<std::string_view> NameComment(std::string_view text) {
  if (!text.starts_with("##")) return std::nullopt;
  text = TrimBlanks(text.substr(2));
  if (!text.starts_with("name:")) return std::nullopt;
  return TrimBlanks(text.substr(5));
}

bool LooksLikeKitty(std::string_view bytes) {
  for (const TextLine &line : TrimmedLines(bytes)) {
    if (!IsSetting(line.text)) continue;
    const auto [key, value] = SplitAtFirstBlank(line.text);
    if (ColourKeyIndex(key) && !value.empty()) return true;
  }
  return false;
}

// Kitty reads its configuration line by line, a later setting replacing an earlier one.
Result<Scheme> ReadKitty(std::string_view bytes, const ReadRequest &request) {
  SchemeGatherer scheme(request, RepeatRule::kLastWins,
                        [](int ansi) { return AnsiKeyName("color", ansi); });
  for (const TextLine &line : TrimmedLines(bytes)) {
    if (const std::optional<std::string_view> name = NameComment(line.text)) scheme.Name(*name);
    if (!IsSetting(line.text)) continue;
    const auto [key, value] = SplitAtFirstBlank(line.text);
    if (const RoleKey *role = FindRoleKey(key)) {
      const std::optional<Rgb> colour = value.starts_with('#') ? ParseHex(value) : std::nullopt;
      if (!colour && value != "none") {
        scheme.PassOverRole(line.number, key, "\"" + std::string(value) + "\"");
      } else if (Status given = scheme.Role(role->role, colour, line.number); !given) {
        return given.error();
      }
      continue;
    }
    const std::optional<int> index = ColourKeyIndex(key);
    if (!index) continue;
    if (*index > 255)
      return Error{request.source, line.number,
                   std::string(key) + ": no terminal colour has index " + std::to_string(*index)};
    if (*index >= kColourCount) continue;  // the 256-colour cube, not part of the 16
    const std::optional<Rgb> colour = value.starts_with('#') ? ParseHex(value) : std::nullopt;
    if (!colour)
      return Error{request.source, line.number,
                   value.empty() ? std::string(key) + " has no value"
                                 : std::string(key) + ": \"" + std::string(value) +
                                       "\" is not a colour of the form #rrggbb"};
    if (Status given = scheme.Colour(*index, *colour, line.number); !given) return given.error();
  }
  return scheme.Finish();
}

std::string WriteKitty(const Scheme &scheme) {
  const std::array<Rgb, kColourCount> ansi = ToAnsiOrder(scheme.set);
  std::string text = scheme.name.empty() ? "" : "## name: " + CleanSchemeName(scheme.name) + "\n";
  text += "# 16 terminal colours\n";
  for (int i = 0; i < kColourCount; ++i)
    text += "color" + std::to_string(i) + " " + ToHex(ansi[i]) + "\n";
  for (const RoleKey &role : kRoleKeys)
    if (const std::optional<Rgb> colour = RoleColour(scheme.roles, role.role))
      text += std::string(role.key) + " " + ToHex(*colour) + "\n";
  return text;
}

}  // namespace

const SchemeFormat kKittyFormat{
    "kitty",    "kitty: color0 #rrggbb lines (.conf)", {".conf"}, LooksLikeKitty, ReadKitty,
    WriteKitty,
};

}  // namespace zoreva
