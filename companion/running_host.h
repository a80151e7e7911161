// Whether the host runs on a settings file, from the marker it keeps beside the file and
// the lock it holds on it (hostfacts/running_marker.h). A marker without its lock outlived
// its host and counts for nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zoreva {

// The marker's text ("veldra.exe, process 12, since ...") while a live host holds it;
// nothing when no host runs on the file.
std::optional<std::string> RunningHost(const std::filesystem::path &settings);

}  // namespace zoreva
