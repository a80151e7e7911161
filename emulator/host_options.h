// veldra.exe's command line: its options with their checks, the help text that lists them
// and the key names, and the version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zoreva {

struct HostOptions {
  std::string plugin, settings;  // paths in UTF-8
  std::optional<std::string> date;
  std::uint32_t missingFeatures = 0;
  std::optional<std::string> refusalReason;  // Mazovia
  std::vector<std::uint16_t> lackedOrdinals;
  std::optional<std::string> keyScript;  // from --keys or --keys-file
  std::string screenshot;                // empty: no picture
};

// A command line read: the options of a run, or else a text to print (help, version or
// an error) and the status to end with.
struct HostCommandLine {
  std::optional<HostOptions> options;
  std::string text;  // for standard output when the status is 0, else for standard error
  int status = 0;
};

// `arguments` in UTF-8, without the program's name; the default plug-in and settings file
// are found from `programFolder` (with its closing separator).
HostCommandLine ReadHostCommandLine(const std::vector<std::string> &arguments,
                                    const std::string &programFolder);

}  // namespace zoreva
