#include "scheme/scheme.h"

#include "common/text.h"

namespace zoreva {

namespace {

constexpr std::optional<Rgb> SchemeRoles::*kRoleMembers[kSchemeRoleCount] = {
    &SchemeRoles::background, &SchemeRoles::foreground,          &SchemeRoles::cursor,
    &SchemeRoles::cursorText, &SchemeRoles::selectionBackground, &SchemeRoles::selectionForeground};

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = lead < 0x80                   ? 1
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                                                     : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0)))
    return 0;  // overlong, or a surrogate
  if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)))
    return 0;  // overlong, or beyond U+10FFFF
  return length;
}

}  // namespace

std::optional<Rgb> &RoleColour(SchemeRoles &roles, SchemeRole role) {
  return roles.*kRoleMembers[static_cast<int>(role)];
}

const std::optional<Rgb> &RoleColour(const SchemeRoles &roles, SchemeRole role) {
  return roles.*kRoleMembers[static_cast<int>(role)];
}

std::string_view RoleName(SchemeRole role) {
  static constexpr std::string_view kNames[kSchemeRoleCount] = {
      "background",  "foreground",           "cursor",
      "cursor text", "selection background", "selection foreground"};
  return kNames[static_cast<int>(role)];
}

std::string CleanSchemeName(std::string_view name) {
  std::string clean;
  while (!name.empty()) {
    const std::size_t length = Utf8SequenceLength(name);
    const unsigned char first = static_cast<unsigned char>(name.front());
    if (length == 0)
      AppendUtf8(clean, U'\uFFFD');
    else if (first < 0x20 || first == 0x7F)
      clean += ' ';
    else if (length == 2 && first == 0xC2 && static_cast<unsigned char>(name[1]) < 0xA0)
      clean += ' ';  // the C1 controls
    else
      clean += name.substr(0, length);
    name.remove_prefix(length == 0 ? 1 : length);
  }
  return std::string(TrimBlanks(clean));
}

}  // namespace zoreva
