// Replacing a file as one step: the new bytes go to a file beside it, are flushed to the
// disk, and the new file is renamed over the old one, so that a failure at any point
// leaves the old file whole. The platform's calls live in file_replace.cpp alone.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace zoreva {

// Refuses, before writing anything, a path that is a folder, a read-only file (by its
// permission bits or attributes, whoever runs), or a file in a folder that does not exist.
// Errors name the file and say why ("it is read-only"); no file beside it is left behind.
Status ReplaceFileAtomically(const std::filesystem::path &path, std::string_view bytes);

}  // namespace zoreva
