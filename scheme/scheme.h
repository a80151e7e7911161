// A scheme as the formats read and write it: its name, its 16 colours and the colours it
// gives for the other parts of a terminal's screen (background, cursor, selection ...).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "scheme/colour_set.h"

namespace zoreva {

// Colours a scheme gives for parts of a terminal's screen besides its 16, where its format
// has them.
struct SchemeRoles {
  std::optional<Rgb> background, foreground, cursor, cursorText, selectionBackground,
      selectionForeground;
  auto operator<=>(const SchemeRoles &) const = default;
};

struct Scheme {
  std::string name;  // empty when the file names none
  ColourSet set;     // the 16 colours in host order
  SchemeRoles roles;
  auto operator<=>(const Scheme &) const = default;
};

// The roles one by one, for code that treats them alike: SchemeRoles::*kSchemeRoles[i].
enum class SchemeRole {
  kBackground,
  kForeground,
  kCursor,
  kCursorText,
  kSelectionBackground,
  kSelectionForeground
};
inline constexpr int kSchemeRoleCount = 6;
std::optional<Rgb> &RoleColour(SchemeRoles &roles, SchemeRole role);
const std::optional<Rgb> &RoleColour(const SchemeRoles &roles, SchemeRole role);
// "background", "cursor text", "selection background", ... for messages and listings.
std::string_view RoleName(SchemeRole role);

// A name as a scheme is shown and written: valid UTF-8 (other bytes become U+FFFD), no
// control characters (they become spaces), no blanks around it. Readers return names so.
std::string CleanSchemeName(std::string_view name);

}  // namespace zoreva
