#include "scheme/host_roles.h"

namespace zoreva {

PlacedRoles PlaceSchemeRoles(const Scheme &scheme) {
  PlacedRoles result{scheme.set, {}, {}, {}};
  for (const HostRolePlace &place : kHostRolePlaces) {
    const std::optional<Rgb> &colour = RoleColour(scheme.roles, place.role);
    if (!colour) {
      result.absent.push_back(place.role);
      continue;
    }
    result.set.colours[place.host] = *colour;
    result.placed.push_back(place);
  }
  for (int i = 0; i < kSchemeRoleCount; ++i) {
    const auto role = static_cast<SchemeRole>(i);
    bool placeable = false;
    for (const HostRolePlace &place : kHostRolePlaces) placeable |= place.role == role;
    if (!placeable && RoleColour(scheme.roles, role)) result.unplaced.push_back(role);
  }
  return result;
}

}  // namespace zoreva
