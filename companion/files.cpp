#include "companion/files.h"

#include "settings/file_read.h"
#include "settings/file_replace.h"

namespace zoreva {

std::filesystem::path PathFromUtf8(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

Result<std::string> ReadWholeFile(const std::string &name, std::size_t limit) {
  return ReadFileBounded(PathFromUtf8(name), name, limit);
}

Status WriteWholeFile(const std::string &name, std::string_view bytes) {
  return WriteFileSafely(PathFromUtf8(name), bytes);
}

}  // namespace zoreva
