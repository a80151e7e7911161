// What runs while the process loads the plug-in, before the C and C++ runtime start:
// remember who we are and find the host module and its feature query.
#include "plugin/hostlink/host_services.h"

HMODULE OwnModuleHandle;
char ModulePath[kModulePathSize];
const char *ModuleFileName = ModulePath;
HMODULE HostModuleHandle;
HostQueryFeaturesFn HostQueryFeatures;

// The runtime's own entry: starts the runtime, runs the static initialisers (the host
// service binders among them) and then DllMain.
extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE module, DWORD reason, LPVOID reserved);

const char *FileNamePart() {
  const char *candidate = ModulePath;
  for (const char *at = ModulePath; *at; ++at)
    if (*at == '\\') candidate = at + 1;
  const char *name = candidate;
  for (const char *at = candidate; *at; ++at)
    if (*at == '/') name = at + 1;
  return name;
}

static void RecordModuleAndHost(HINSTANCE module) {
  OwnModuleHandle = module;
  GetModuleFileNameA(OwnModuleHandle, ModulePath, kModulePathSize);
  ModulePath[kModulePathSize - 1] = '\0';
  ModuleFileName = FileNamePart();
  HostModuleHandle = GetModuleHandleA("VELDRA");
  if (HostModuleHandle)
    HostQueryFeatures = reinterpret_cast<HostQueryFeaturesFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(HostModuleHandle, MAKEINTRESOURCEA(kOrdinalHostQueryFeatures))));
}

// The module's entry point (linked with -e): our own attach work first, then the runtime's.
extern "C" BOOL WINAPI OnModuleAttach(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) RecordModuleAndHost(module);
  return DllMainCRTStartup(module, reason, reserved);
}
