#include "emulator/export_table.h"

namespace zoreva {

bool ClearExportedOrdinals(HMODULE module, const std::vector<std::uint16_t> &ordinals,
                           std::string *error) {
  DWORD base = 0, count = 0;
  const DWORD *functions = ExportAddressTable(module, &base, &count);
  for (std::uint16_t ordinal : ordinals) {
    if (ordinal < base || ordinal >= base + count || functions[ordinal - base] == 0) {
      *error = "the host module exports no ordinal " + std::to_string(ordinal);
      return false;
    }
  }
  for (std::uint16_t ordinal : ordinals) ReplaceExportEntry(module, ordinal, 0);
  return true;
}

}  // namespace zoreva
