// The export address table of a loaded module: reading it, and making an ordinal absent
// (or pointing it elsewhere) before another module binds it, as a host that lacks some
// services. Used by the host emulator and by the test programs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zoreva {

// The table's entries are addresses relative to the module, indexed by ordinal - base.
inline DWORD *ExportAddressTable(HMODULE module, DWORD *base, DWORD *count) {
  auto *image = reinterpret_cast<unsigned char *>(module);
  auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(image);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto *exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY *>(image + entry.VirtualAddress);
  *base = exports->Base;
  *count = exports->NumberOfFunctions;
  return reinterpret_cast<DWORD *>(image + exports->AddressOfFunctions);
}

// Writes the table entry of `ordinal` (0 makes the ordinal absent) and answers the entry it
// held, or 0 when the table has no such ordinal (then nothing changes).
inline DWORD ReplaceExportEntry(HMODULE module, WORD ordinal, DWORD relativeAddress) {
  DWORD base = 0, count = 0;
  DWORD *functions = ExportAddressTable(module, &base, &count);
  if (ordinal < base || ordinal >= base + count) return 0;
  DWORD *entry = &functions[ordinal - base];
  DWORD oldProtection;
  VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &oldProtection);
  const DWORD previous = *entry;
  *entry = relativeAddress;
  VirtualProtect(entry, sizeof *entry, oldProtection, &oldProtection);
  return previous;
}

// Clears the entries of all `ordinals`, or none of them: false with a reason when one is not
// exported by the module.
bool ClearExportedOrdinals(HMODULE module, const std::vector<std::uint16_t> &ordinals,
                           std::string *error);

}  // namespace zoreva
