// Reading a whole file with a bound: at most `limit` bytes are read, from a regular file or
// a stream (a FIFO, a device), each byte once, so that /dev/zero or an endless pipe ends in
// a clear refusal instead of memory running out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "common/result.h"

namespace zoreva {

// The largest scheme file read: the biggest real ones (a terminal's whole settings with many
// profiles and comments) are a few hundred KiB.
constexpr std::size_t kSchemeFileLimit = 4u << 20;
// The largest settings file read or edited: the host's own file holds some KiB.
constexpr std::size_t kSettingsFileLimit = 16u << 20;

// "a folder", "a character device", "a FIFO (named pipe)", ...
std::string FileKindName(std::filesystem::file_type type);

// "4 MiB"
std::string SizeText(std::size_t bytes);

// The file's bytes; a missing file, a folder, a read failure or more than `limit` bytes is an
// error naming the file (`name`, as the user gave it).
Result<std::string> ReadFileBounded(const std::filesystem::path &path, const std::string &name,
                                    std::size_t limit);

}  // namespace zoreva
