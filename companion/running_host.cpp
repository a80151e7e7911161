#include "companion/running_host.h"

#include "hostfacts/running_marker.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zoreva {

namespace {

constexpr std::size_t kLongestText = 512;

// The marker's text when someone holds its lock. The marker is only looked at: locked, if
// at all, no longer than the look takes.
std::optional<std::string> HeldMarkerText(const std::filesystem::path &marker) {
  std::string text(kLongestText, '\0');
#ifdef _WIN32
  // Shared in every way, as the host holds it. Write access too: under wine a lock asked
  // through a handle that cannot write is only a shared one, which the host's shared lock
  // does not stop.
  const HANDLE file = CreateFileW(marker.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  OVERLAPPED position{};
  position.Offset = host::kRunningLockOffset;
  const bool free = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                               host::kRunningLockLength, 0, &position);
  if (free) UnlockFileEx(file, 0, host::kRunningLockLength, 0, &position);
  DWORD length = 0;
  if (free || !ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &length, nullptr))
    length = 0;
  CloseHandle(file);
  if (free) return std::nullopt;
#else
  const int file = open(marker.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = host::kRunningLockOffset;
  probe.l_len = host::kRunningLockLength;
  const bool held = fcntl(file, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  const ssize_t got = held ? read(file, text.data(), text.size()) : 0;
  const std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;
  close(file);
  if (!held) return std::nullopt;
#endif
  text.resize(length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> RunningHost(const std::filesystem::path &settings) {
  std::filesystem::path marker = settings;
  marker += host::kRunningMarkerSuffix;
  return HeldMarkerText(marker);
}

}  // namespace zoreva
