// Loads the test host (unless told "--no-host"), then the plug-in, and exits; a debugger
// test watches what the load writes.
#include <windows.h>

#include <cstring>
#include <string>

int main(int argc, char **argv) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string directory(path);
  directory.erase(directory.find_last_of("\\/") + 1);
  const bool withHost = !(argc > 1 && std::strcmp(argv[1], "--no-host") == 0);
  if (withHost && !LoadLibraryA((directory + "..\\hostdouble\\VELDRA.dll").c_str())) return 2;
  HMODULE plugin = LoadLibraryA((directory + "..\\zoreva.dll").c_str());
  if (!plugin) return 3;
  FreeLibrary(plugin);
  return 0;
}
