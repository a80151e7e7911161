#include "companion/files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zoreva {

std::filesystem::path PathFromUtf8(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

Result<std::string> ReadWholeFile(const std::string &name) {
  const std::filesystem::path path = PathFromUtf8(name);
  std::error_code failure;
  const std::filesystem::file_status status = std::filesystem::status(path, failure);
  if (!std::filesystem::exists(status)) return Error{name, 0, "no such file"};
  if (std::filesystem::is_directory(status)) return Error{name, 0, "is a folder, not a file"};
  std::ifstream file(path, std::ios::binary);
  if (!file) return Error{name, 0, "cannot be opened for reading"};
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return Error{name, 0, "could not be read to the end"};
  return bytes;
}

Status WriteWholeFile(const std::string &name, std::string_view bytes) {
  std::ofstream file(PathFromUtf8(name), std::ios::binary | std::ios::trunc);
  if (!file) return Error{name, 0, "cannot be opened for writing"};
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) return Error{name, 0, "could not be written"};
  return Done{};
}

std::string EnvironmentText(const char *name) {
#ifdef _WIN32
  // The wide environment, so that a path with letters beyond the code page arrives whole.
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t *value = _wgetenv(wide.c_str());
  if (!value) return {};
  const std::u8string text = std::filesystem::path(value).u8string();
  return std::string(text.begin(), text.end());
#else
  const char *value = std::getenv(name);
  return value ? value : "";
#endif
}

}  // namespace zoreva
