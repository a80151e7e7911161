// Makes ordinals of a loaded module absent by clearing their entries in its export table,
// so that GetProcAddress no longer finds them: a host that lacks some services.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// False with a reason when an ordinal is not in the module's export table.
bool ClearExportedOrdinals(HMODULE module, const std::vector<std::uint16_t> &ordinals,
                           std::string *error);
