#include "companion/output.h"

#include "companion/files.h"

namespace zoreva {

CLI::Option *AddOutputOption(CLI::App &command, std::string &file) {
  return command.add_option("-o,--output", file, "Writes to this file instead of standard output.")
      ->type_name("OUT");
}

Status WriteOutput(const std::string &file, std::string_view bytes, Console &console) {
  if (!file.empty()) return WriteWholeFile(file, bytes);
  console.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  console.out.flush();
  if (!console.out) return Error{"<stdout>", 0, "could not be written"};
  return Done{};
}

}  // namespace zoreva
