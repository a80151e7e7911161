// The folder of the running program, with its closing separator: the products of one build
// are found relative to it. Used by the host emulator, the tests and the benchmark.
#pragma once

#include <windows.h>

#include <string>

inline std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path);
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder;
}
