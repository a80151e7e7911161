// Loads the test host (unless told "--no-host"), then the plug-in, and exits; a debugger
// test watches what the load writes.
//   --missing=N,N,...  the host lacks these ordinals (cleared in its export table first)
//   --mark             writes its own line before and after the load, so that a debugger
//                      test sees when the load began and ended and that lines do arrive
//   --hide-debugger    IsDebuggerPresent answers false in this process while the debugger
//                      still receives every line (clearing the PEB flag instead would
//                      silence the lines too under wine)
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "emulator/export_table.h"
#include "emulator/program_folder.h"

constexpr char kMissingOption[] = "--missing=";
constexpr char kLoadBeginsLine[] = "attach_probe: loading the plug-in\n";
constexpr char kLoadEndedLine[] = "attach_probe: plug-in loaded\n";

static void ClearOrdinals(HMODULE host, const char *list) {
  while (*list) {
    char *end = nullptr;
    const unsigned long ordinal = std::strtoul(list, &end, 10);
    if (end == list) return;
    ReplaceExportEntry(host, static_cast<WORD>(ordinal), 0);
    list = *end == ',' ? end + 1 : end;
  }
}

// Rewrites the start of IsDebuggerPresent, the one the plug-in's import resolves to, into
// "xor eax, eax; ret".
static bool MakeIsDebuggerPresentAnswerFalse() {
  auto *code = reinterpret_cast<unsigned char *>(reinterpret_cast<void *>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsDebuggerPresent")));
  if (!code) return false;
  const unsigned char answerFalse[] = {0x31, 0xC0, 0xC3};
  DWORD oldProtection;
  if (!VirtualProtect(code, sizeof answerFalse, PAGE_EXECUTE_READWRITE, &oldProtection))
    return false;
  std::memcpy(code, answerFalse, sizeof answerFalse);
  VirtualProtect(code, sizeof answerFalse, oldProtection, &oldProtection);
  FlushInstructionCache(GetCurrentProcess(), code, sizeof answerFalse);
  return !IsDebuggerPresent();
}

int main(int argc, char **argv) {
  const std::string directory = ProgramFolder();
  bool withHost = true, mark = false, hideDebugger = false;
  const char *missing = "";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-host") == 0) withHost = false;
    if (std::strcmp(argv[i], "--mark") == 0) mark = true;
    if (std::strcmp(argv[i], "--hide-debugger") == 0) hideDebugger = true;
    if (std::strncmp(argv[i], kMissingOption, sizeof kMissingOption - 1) == 0)
      missing = argv[i] + sizeof kMissingOption - 1;
  }
  if (withHost) {
    HMODULE host = LoadLibraryA((directory + "..\\hostdouble\\VELDRA.dll").c_str());
    if (!host) return 2;
    ClearOrdinals(host, missing);
  }
  if (hideDebugger && !MakeIsDebuggerPresentAnswerFalse()) return 4;
  if (mark) OutputDebugStringA(kLoadBeginsLine);
  HMODULE plugin = LoadLibraryA((directory + "..\\zoreva.dll").c_str());
  if (!plugin) return 3;
  if (mark) OutputDebugStringA(kLoadEndedLine);
  FreeLibrary(plugin);
  return 0;
}
