// A scheme that looks like itself on the host. The 16 colours alone give the host's screens
// the scheme's ANSI colours, but the host's desktop is its blue (colour 1) with white text
// (colour 15), so a warm dark scheme shows a blue screen. Placing the scheme's own
// background, foreground, selection and cursor colours into the host colours that play those
// parts on the host's screens (hostfacts/drawn_pairs.h) makes the desktop the scheme's
// background with its text colour. A host colour plays every part it is drawn in: colour 1
// is also the background of the focused list's selection and of the fields, colour 15 the
// text of dialog frames and message boxes, so the verdict on the result is worth reading.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "hostfacts/drawn_pairs.h"
#include "scheme/scheme.h"

namespace zoreva {

struct HostRolePlace {
  SchemeRole role;
  int host;  // the host colour the role's colour goes into
};

// Where each placed role goes. Cursor text and selection text are not placed: on the host
// they would be colour 0 and 15, the text of every dialog and box, and a light scheme's
// cursor text would make dark dialog text light.
inline constexpr std::array<HostRolePlace, 4> kHostRolePlaces = {{
    {SchemeRole::kBackground, host_colours::kDesktopText.background},
    {SchemeRole::kForeground, host_colours::kDesktopText.foreground},
    {SchemeRole::kSelectionBackground, host_colours::kIdleSelection.background},
    {SchemeRole::kCursor, host_colours::kFocusedField.foreground},
}};

struct PlacedRoles {
  ColourSet set;                      // the scheme's 16 with its roles placed
  std::vector<HostRolePlace> placed;  // the roles the scheme has, in kHostRolePlaces order
  std::vector<SchemeRole> absent;     // placeable roles the scheme does not give
  std::vector<SchemeRole> unplaced;   // roles the scheme gives that have no place on the host
};

// The scheme's colours for the host with its roles placed; a role the scheme does not give
// leaves its host colour as the ANSI mapping has it.
PlacedRoles PlaceSchemeRoles(const Scheme &scheme);

}  // namespace zoreva
