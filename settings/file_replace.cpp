#include "settings/file_replace.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "settings/settings_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zoreva {

namespace {

namespace fs = std::filesystem;

Error NotSaved(const fs::path &path, const std::string &why) {
  return Error{SettingsFileName(path), 0, why};
}

// A name beside the file that no other writer, in this process or another, picks at once.
fs::path ScratchPathBeside(const fs::path &path, unsigned long processId) {
  static std::atomic<unsigned> counter{0};
  fs::path scratch = path;
  scratch += "." + std::to_string(processId) + "-" + std::to_string(counter++) + ".new";
  return scratch;
}

// The checks every platform makes before writing: the folder exists and the path is not one.
std::optional<Error> RefusedPlace(const fs::path &path) {
  std::error_code error;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, error))
    return NotSaved(path, "the folder " + SettingsFileName(folder) + " does not exist");
  if (fs::is_directory(path, error)) return NotSaved(path, "it is a folder");
  return std::nullopt;
}

}  // namespace

#ifdef _WIN32

namespace {

std::string WindowsReason(DWORD code) {
  std::string reason = std::system_category().message(code);
  while (!reason.empty() &&
         (std::isspace(static_cast<unsigned char>(reason.back())) || reason.back() == '.'))
    reason.pop_back();
  return reason;
}

}  // namespace

Status ReplaceFileAtomically(const fs::path &path, std::string_view bytes) {
  if (std::optional<Error> refused = RefusedPlace(path)) return *refused;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return NotSaved(path, "it is read-only");

  const fs::path scratch = ScratchPathBeside(path, GetCurrentProcessId());
  // The new file keeps the old one's hidden, system and archive marks.
  constexpr DWORD kKeptAttributes =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  const DWORD kept = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & kKeptAttributes;
  HANDLE file = CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            kept ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return NotSaved(path, WindowsReason(GetLastError()));
  DWORD failure = 0;
  for (std::size_t written = 0; written < bytes.size() && !failure;) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0)
      failure = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    written += done;
  }
  if (!failure && !FlushFileBuffers(file)) failure = GetLastError();
  if (!CloseHandle(file) && !failure) failure = GetLastError();
  if (!failure && !MoveFileExW(scratch.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    failure = GetLastError();
  if (failure) {
    DeleteFileW(scratch.c_str());
    return NotSaved(path, WindowsReason(failure));
  }
  return Done{};
}

#else

Status ReplaceFileAtomically(const fs::path &path, std::string_view bytes) {
  if (std::optional<Error> refused = RefusedPlace(path)) return *refused;
  // A link is kept: its target is the file that changes.
  std::error_code linkError;
  const bool isLink = fs::symlink_status(path, linkError).type() == fs::file_type::symlink;
  const fs::path target = isLink ? fs::canonical(path, linkError) : path;
  if (isLink && linkError) return NotSaved(path, linkError.message());

  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists) {
    // Permission bits decide, even for a user (such as root) whom the system would let write.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
      return NotSaved(path, "it is read-only");
    if (access(target.c_str(), W_OK) != 0) return NotSaved(path, std::strerror(errno));
  }

  const fs::path scratch = ScratchPathBeside(target, static_cast<unsigned long>(getpid()));
  const int file = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return NotSaved(path, std::strerror(errno));
  int failure = 0;
  if (exists) {
    if (fchmod(file, old.st_mode & 07777) != 0) failure = errno;
    if (!failure && fchown(file, old.st_uid, old.st_gid) != 0 && errno != EPERM) failure = errno;
  }
  for (std::size_t written = 0; written < bytes.size() && !failure;) {
    const ssize_t done = write(file, bytes.data() + written, bytes.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0)
      failure = done < 0 ? errno : EIO;
    else
      written += static_cast<std::size_t>(done);
  }
  if (!failure && fsync(file) != 0) failure = errno;
  if (close(file) != 0 && !failure) failure = errno;
  if (!failure && rename(scratch.c_str(), target.c_str()) != 0) failure = errno;
  if (failure) {
    unlink(scratch.c_str());
    return NotSaved(path, std::strerror(failure));
  }
  // The rename itself reaches the disk with the folder.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (const int folderHandle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      folderHandle >= 0) {
    fsync(folderHandle);
    close(folderHandle);
  }
  return Done{};
}

#endif

}  // namespace zoreva
