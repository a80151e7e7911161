#include "emulator/export_table.h"

bool ClearExportedOrdinals(HMODULE module, const std::vector<std::uint16_t> &ordinals,
                           std::string *error) {
  auto *image = reinterpret_cast<unsigned char *>(module);
  auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(image);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto *exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY *>(image + entry.VirtualAddress);
  auto *functions = reinterpret_cast<DWORD *>(image + exports->AddressOfFunctions);
  for (std::uint16_t ordinal : ordinals) {
    if (ordinal < exports->Base || ordinal >= exports->Base + exports->NumberOfFunctions ||
        functions[ordinal - exports->Base] == 0) {
      *error = "the host module exports no ordinal " + std::to_string(ordinal);
      return false;
    }
  }
  DWORD protection;
  VirtualProtect(functions, exports->NumberOfFunctions * sizeof(DWORD), PAGE_READWRITE,
                 &protection);
  for (std::uint16_t ordinal : ordinals) functions[ordinal - exports->Base] = 0;
  VirtualProtect(functions, exports->NumberOfFunctions * sizeof(DWORD), protection, &protection);
  return true;
}
