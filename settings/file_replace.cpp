#include "settings/file_replace.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "settings/file_read.h"
#include "settings/settings_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif

namespace zoreva {

namespace {

namespace fs = std::filesystem;

// How often a save starts again because another program changed the file meanwhile.
constexpr int kTries = 5;
constexpr std::string_view kScratchEnd = ".zoreva-new", kBackupEnd = ".zoreva-backup";
constexpr std::size_t kRandomDigits = 16;

std::function<void()> &BeforeReplaceHook() {
  static std::function<void()> hook;
  return hook;
}

Error NotSaved(const fs::path &path, const std::string &why) {
  return Error{SettingsFileName(path), 0, why};
}

// "veldra.ini.3f09a1c2d4b5e6f7.zoreva-new": random, so that no other writer picks the same
// name, and recognisable, so that a leftover of an interrupted save can be told from the
// user's own files.
fs::path ScratchPath(const fs::path &target, std::string_view end) {
  static std::mt19937_64 random(std::random_device{}() ^
                                (static_cast<std::uint64_t>(std::random_device{}()) << 32));
  constexpr char kDigits[] = "0123456789abcdef";
  std::uint64_t value = random();
  std::string digits(kRandomDigits, '0');
  for (char &digit : digits) {
    digit = kDigits[value & 15];
    value >>= 4;
  }
  fs::path scratch = target;
  scratch += "." + digits + std::string(end);
  return scratch;
}

// Whether `entry` (a name in the target's folder) is a scratch or backup file of a save of
// the target; answers its end.
std::string_view LeftoverKind(std::string_view entry, std::string_view targetName) {
  for (const std::string_view end : {kScratchEnd, kBackupEnd}) {
    if (entry.size() != targetName.size() + 1 + kRandomDigits + end.size()) continue;
    if (!entry.starts_with(targetName) || !entry.ends_with(end)) continue;
    const std::string_view digits = entry.substr(targetName.size() + 1, kRandomDigits);
    if (entry[targetName.size()] == '.' &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(c); }))
      return end;
  }
  return {};
}

fs::path FolderOf(const fs::path &path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Every leftover of an interrupted save of the target: scratch files go, a backup is the
// file's text from before a write in place that did not finish, so it goes back in.
std::vector<std::pair<fs::path, bool>> Leftovers(const fs::path &target) {
  std::vector<std::pair<fs::path, bool>> found;
  const std::string name = SettingsFileName(target.filename());
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(FolderOf(target), error)) {
    const std::string_view kind = LeftoverKind(SettingsFileName(entry.path().filename()), name);
    if (!kind.empty()) found.emplace_back(entry.path(), kind == kBackupEnd);
  }
  return found;
}

}  // namespace

void SetBeforeReplaceHookForTesting(std::function<void()> hook) {
  BeforeReplaceHook() = std::move(hook);
}

#ifdef _WIN32

namespace {

std::string WindowsReason(DWORD code) {
  std::string reason = std::system_category().message(code);
  while (!reason.empty() &&
         (std::isspace(static_cast<unsigned char>(reason.back())) || reason.back() == '.'))
    reason.pop_back();
  return reason;
}

// The file a path names, through any link; the path itself when it names nothing yet.
fs::path ThroughLinks(const fs::path &path) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
  if (length >= name.size()) {
    name.resize(length + 1);
    length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  CloseHandle(file);
  if (length == 0 || length >= name.size()) return path;
  name.resize(length);
  if (name.starts_with(L"\\\\?\\UNC\\"))
    name = L"\\\\" + name.substr(8);
  else if (name.starts_with(L"\\\\?\\"))
    name = name.substr(4);
  return fs::path(name);
}

bool ReadAll(HANDLE file, std::string &bytes, std::size_t limit) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  bytes.clear();
  char chunk[1 << 16];
  for (;;) {
    DWORD done = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &done, nullptr)) return false;
    if (done == 0) return true;
    if (bytes.size() + done > limit) return SetLastError(ERROR_FILE_TOO_LARGE), false;
    bytes.append(chunk, done);
  }
}

DWORD WriteAll(HANDLE file, std::string_view bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
    DWORD done = 0;
    if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0)
      return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    written += done;
  }
  return 0;
}

// Ctrl-C and the console's close wait until the save is over.
struct InterruptsHeld {
  InterruptsHeld() { SetConsoleCtrlHandler(nullptr, TRUE); }
  ~InterruptsHeld() { SetConsoleCtrlHandler(nullptr, FALSE); }
};

// Wine's replace call keeps neither the Unix mode nor the owner of the file it replaces
// (a 0600 file would come back 0644), so there every save writes in place.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

DWORD WriteInPlace(HANDLE file, std::string_view bytes) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return GetLastError();
  if (const DWORD failure = WriteAll(file, bytes)) return failure;
  if (!SetEndOfFile(file) || !FlushFileBuffers(file)) return GetLastError();
  return 0;
}

Status WriteNewFile(const fs::path &path, const fs::path &scratch, std::string_view bytes,
                    DWORD attributes) {
  const HANDLE file = CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return NotSaved(path,
                    "the folder " + SettingsFileName(FolderOf(scratch)) +
                        " does not let a new file be made in it: " + WindowsReason(GetLastError()));
  DWORD failure = WriteAll(file, bytes);
  if (!failure && !FlushFileBuffers(file)) failure = GetLastError();
  if (!CloseHandle(file) && !failure) failure = GetLastError();
  if (failure) {
    DeleteFileW(scratch.c_str());
    return NotSaved(path, WindowsReason(failure));
  }
  return Done{};
}

}  // namespace

static Result<bool> Save(const fs::path &path, const FileEdit &edit, bool recheck,
                         std::string *final, const fs::path &model) {
  (void)model;  // the replace call gives a new file the folder's security
  const fs::path target = ThroughLinks(path);
  std::error_code error;
  if (!fs::is_directory(FolderOf(target), error))
    return NotSaved(path, "the folder " + SettingsFileName(FolderOf(target)) + " does not exist");
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) return NotSaved(path, "it is a folder");
      if (attributes & FILE_ATTRIBUTE_READONLY) return NotSaved(path, "it is read-only");
    }
    const HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return NotSaved(path, WindowsReason(GetLastError()));
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    struct Closer {
      HANDLE file;
      ~Closer() { CloseHandle(file); }
    } closer{file};
    if (GetFileType(file) != FILE_TYPE_DISK) return NotSaved(path, "it is not a regular file");
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
      return NotSaved(path, WindowsReason(GetLastError()));
    InterruptsHeld held;
    const auto forget = [&] {
      if (created) DeleteFileW(target.c_str());
    };

    std::string current;
    for (const auto &[leftover, isBackup] : Leftovers(target)) {
      if (isBackup) {
        Result<std::string> saved = ReadFileBounded(leftover, "", kSettingsFileLimit);
        if (saved && WriteInPlace(file, *saved) != 0) continue;
      }
      DeleteFileW(leftover.c_str());
    }
    if (!ReadAll(file, current, kSettingsFileLimit))
      return NotSaved(path, WindowsReason(GetLastError()));
    Result<std::optional<std::string>> edited = edit(current);
    if (!edited) return forget(), edited.error();
    if (!*edited) {
      if (final) *final = current;
      return forget(), false;
    }
    const std::string &bytes = **edited;

    BY_HANDLE_FILE_INFORMATION information{};
    GetFileInformationByHandle(file, &information);
    const bool inPlace = information.nNumberOfLinks > 1 || UnderWine();
    const fs::path aside = ScratchPath(target, inPlace ? kBackupEnd : kScratchEnd);
    constexpr DWORD kKeptAttributes =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    if (Status written =
            WriteNewFile(path, aside, inPlace ? std::string_view(current) : bytes,
                         attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & kKeptAttributes);
        !written)
      return forget(), written.error();
    if (BeforeReplaceHook()) BeforeReplaceHook()();
    std::string now;
    if (recheck && (!ReadAll(file, now, kSettingsFileLimit) || now != current)) {
      DeleteFileW(aside.c_str());
      continue;
    }
    if (inPlace) {
      const DWORD failure = WriteInPlace(file, bytes);
      if (failure) WriteInPlace(file, current);
      DeleteFileW(aside.c_str());
      if (failure) return NotSaved(path, WindowsReason(failure));
    } else {
      UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
      if (!ReplaceFileW(target.c_str(), aside.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                        nullptr, nullptr)) {
        const DWORD failure = GetLastError();
        DeleteFileW(aside.c_str());
        return forget(), NotSaved(path, WindowsReason(failure));
      }
    }
    if (final) *final = bytes;
    return true;
  }
  return NotSaved(path,
                  "another program kept changing it while it was being saved; it holds "
                  "that program's text");
}

#else

namespace {

std::string Reason(int code) { return std::strerror(code); }

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file a path names, through any links; for a link to nothing, the file it names.
Result<fs::path> ThroughLinks(const fs::path &path) {
  fs::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0)
      return errno == ENOENT ? Result<fs::path>(current) : NotSaved(path, Reason(errno));
    if (!S_ISLNK(status.st_mode)) return current;
    char text[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), text, sizeof text);
    if (length < 0) return NotSaved(path, Reason(errno));
    const fs::path next(std::string(text, static_cast<std::size_t>(length)));
    current = next.is_absolute() ? next : FolderOf(current) / next;
  }
  return NotSaved(path, "its links lead round in a loop");
}

bool ReadAll(int file, std::string &bytes, std::size_t limit) {
  bytes.clear();
  char chunk[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t done = pread(file, chunk, sizeof chunk, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return false;
    if (done == 0) return true;
    if (bytes.size() + static_cast<std::size_t>(done) > limit) return errno = EFBIG, false;
    bytes.append(chunk, static_cast<std::size_t>(done));
    offset += done;
  }
}

int WriteAll(int file, std::string_view bytes, off_t offset) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t done = pwrite(file, bytes.data() + written, bytes.size() - written,
                                offset + static_cast<off_t>(written));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return done < 0 ? errno : EIO;
    written += static_cast<std::size_t>(done);
  }
  return 0;
}

int WriteInPlace(int file, std::string_view bytes) {
  if (const int failure = WriteAll(file, bytes, 0)) return failure;
  if (ftruncate(file, static_cast<off_t>(bytes.size())) != 0 || fsync(file) != 0) return errno;
  return 0;
}

void SyncFolder(const fs::path &folder) {
  if (const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); handle >= 0) {
    fsync(handle);
    close(handle);
  }
}

// The signals that end a program wait while a save is under way, so that none leaves a
// scratch file or a file half written in place.
struct SignalsHeld {
  sigset_t before{};
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
};

struct Descriptor {
  int handle = -1;
  ~Descriptor() {
    if (handle >= 0) close(handle);
  }
};

// The flags (chattr) a new file can be given as the old one has them.
constexpr int kCopiedFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                             FS_NOATIME_FL | FS_NOCOW_FL | FS_NOCOMP_FL;

int FileFlags(int file) {
  int flags = 0;
  return ioctl(file, FS_IOC_GETFLAGS, &flags) == 0 ? flags : 0;
}

std::vector<std::string> AttributeNames(int file) {
  const ssize_t size = flistxattr(file, nullptr, 0);
  if (size <= 0) return {};
  std::string list(static_cast<std::size_t>(size), '\0');
  const ssize_t got = flistxattr(file, list.data(), list.size());
  std::vector<std::string> names;
  for (std::size_t at = 0; got > 0 && at < static_cast<std::size_t>(got);) {
    const std::size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// Gives the new file the old one's owner, group, mode, extended attributes (its ACL among
// them) and flags; false when one of them cannot be given, so that the old file must be
// written in place to keep it.
bool CopyMetadata(int from, const struct stat &old, int to) {
  if (fchown(to, old.st_uid, old.st_gid) != 0) return false;
  if (fchmod(to, old.st_mode & 07777) != 0) return false;
  const std::vector<std::string> names = AttributeNames(from);
  for (const std::string &name : AttributeNames(to))  // such as an ACL the folder hands down
    if (std::find(names.begin(), names.end(), name) == names.end() &&
        fremovexattr(to, name.c_str()) != 0)
      return false;
  for (const std::string &name : names) {
    const ssize_t size = fgetxattr(from, name.c_str(), nullptr, 0);
    std::string value(static_cast<std::size_t>(std::max<ssize_t>(size, 0)), '\0');
    if (size < 0 || fgetxattr(from, name.c_str(), value.data(), value.size()) != size ||
        fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  if (const int flags = FileFlags(from) & kCopiedFlags)
    if (ioctl(to, FS_IOC_SETFLAGS, &flags) != 0) return false;
  return true;
}

// Creates a file beside the target under a fresh name.
Result<int> NewFileBeside(const fs::path &path, const fs::path &target, std::string_view end,
                          fs::path &name) {
  for (int attempt = 0;; ++attempt) {
    name = ScratchPath(target, end);
    const int file = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) return file;
    if (errno == EEXIST && attempt < 8) continue;
    return NotSaved(path, "the folder " + SettingsFileName(FolderOf(target)) +
                              " does not let a new file be made in it: " + Reason(errno));
  }
}

struct LockedFile {
  Descriptor file;
  struct stat status {};
  bool created = false;
};

// Opens the target for writing and locks it, creating it empty when it does not exist; the
// lock is the one every save of this program takes. Refuses what is not a regular file.
Status OpenLocked(const fs::path &path, const fs::path &target, LockedFile &locked) {
  for (;;) {
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
      if (!S_ISREG(status.st_mode))
        return NotSaved(path, "it is " + KindOf(status.st_mode) + ", not a regular file");
      // Permission bits decide, even for a user (such as root) whom the system would let write.
      if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return NotSaved(path, "it is read-only");
    }
    locked.created = false;
    locked.file.handle = open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (locked.file.handle < 0 && errno == ENOENT) {
      locked.file.handle =
          open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (locked.file.handle < 0 && errno == EEXIST) continue;
      locked.created = locked.file.handle >= 0;
    }
    if (locked.file.handle < 0) {
      if (errno == EACCES && access(FolderOf(target).c_str(), W_OK) != 0 &&
          access(target.c_str(), F_OK) != 0)
        return NotSaved(path, "the folder " + SettingsFileName(FolderOf(target)) +
                                  " does not let a new file be made in it: " + Reason(EACCES));
      return NotSaved(path, Reason(errno));
    }
    if (fstat(locked.file.handle, &locked.status) != 0) return NotSaved(path, Reason(errno));
    if (!S_ISREG(locked.status.st_mode))
      return NotSaved(path, "it is " + KindOf(locked.status.st_mode) + ", not a regular file");
    if (const int flags = FileFlags(locked.file.handle); flags & (FS_IMMUTABLE_FL | FS_APPEND_FL))
      return NotSaved(path, Reason(EPERM));
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(locked.file.handle, F_OFD_SETLKW, &whole) != 0)
      if (errno != EINTR) return NotSaved(path, "it cannot be locked: " + Reason(errno));
    // Another save may have replaced the file while this one waited: lock the new one.
    struct stat now {};
    if (stat(target.c_str(), &now) == 0 && now.st_dev == locked.status.st_dev &&
        now.st_ino == locked.status.st_ino)
      return Done{};
    close(locked.file.handle);
    locked.file.handle = -1;
  }
}

}  // namespace

static Result<bool> Save(const fs::path &path, const FileEdit &edit, bool recheck,
                         std::string *final, const fs::path &model) {
  Result<fs::path> target = ThroughLinks(path);
  if (!target) return target.error();
  struct stat folder {};
  if (stat(FolderOf(*target).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    return NotSaved(path, "the folder " + SettingsFileName(FolderOf(*target)) + " does not exist");

  for (int attempt = 0; attempt < kTries; ++attempt) {
    LockedFile locked;
    if (Status opened = OpenLocked(path, *target, locked); !opened) return opened.error();
    const int file = locked.file.handle;
    struct stat like {};
    if (locked.created && !model.empty() && stat(model.c_str(), &like) == 0) {
      // Its owner where the system lets this writer give it, else its group alone.
      [[maybe_unused]] const int given = fchown(file, like.st_uid, like.st_gid) == 0
                                             ? 0
                                             : fchown(file, static_cast<uid_t>(-1), like.st_gid);
      if (fchmod(file, like.st_mode & 0666) == 0) fstat(file, &locked.status);
    }
    SignalsHeld held;
    const auto forget = [&] {
      if (locked.created) unlink(target->c_str());
    };

    for (const auto &[leftover, isBackup] : Leftovers(*target)) {
      if (isBackup) {
        Result<std::string> saved = ReadFileBounded(leftover, "", kSettingsFileLimit);
        if (saved && WriteInPlace(file, *saved) != 0) continue;  // kept until it can go back
      }
      unlink(leftover.c_str());
    }
    std::string current;
    if (!ReadAll(file, current, kSettingsFileLimit))
      return NotSaved(path, errno == EFBIG ? "it is larger than " + SizeText(kSettingsFileLimit)
                                           : "it cannot be read: " + Reason(errno));
    Result<std::optional<std::string>> edited = edit(current);
    if (!edited) return forget(), edited.error();
    if (!*edited) {
      if (final) *final = current;
      return forget(), false;
    }
    const std::string &bytes = **edited;

    // A replace keeps what it can copy; what it cannot, a write in place keeps.
    bool inPlace = locked.status.st_nlink > 1;
    fs::path aside;
    Descriptor scratch;
    if (!inPlace) {
      Result<int> made = NewFileBeside(path, *target, kScratchEnd, aside);
      if (!made) return forget(), made.error();
      scratch.handle = *made;
      if (!CopyMetadata(file, locked.status, scratch.handle)) {
        unlink(aside.c_str());
        inPlace = true;
      }
    }
    if (inPlace) {
      Result<int> made = NewFileBeside(path, *target, kBackupEnd, aside);
      if (!made) return made.error();
      scratch.handle = *made;
    }
    int failure = WriteAll(scratch.handle, inPlace ? std::string_view(current) : bytes, 0);
    if (!failure && fsync(scratch.handle) != 0) failure = errno;
    if (close(std::exchange(scratch.handle, -1)) != 0 && !failure) failure = errno;
    if (failure) {
      unlink(aside.c_str());
      return forget(), NotSaved(path, Reason(failure));
    }

    if (BeforeReplaceHook()) BeforeReplaceHook()();
    std::string now;
    if (recheck && (!ReadAll(file, now, kSettingsFileLimit) || now != current)) {
      unlink(aside.c_str());
      continue;
    }
    if (inPlace) {
      failure = WriteInPlace(file, bytes);
      if (failure) WriteInPlace(file, current);
      unlink(aside.c_str());
    } else if (rename(aside.c_str(), target->c_str()) != 0) {
      failure = errno;
      unlink(aside.c_str());
    }
    if (failure) return forget(), NotSaved(path, Reason(failure));
    SyncFolder(FolderOf(*target));  // the rename, or the backup's removal, reaches the disk
    if (final) *final = bytes;
    return true;
  }
  return NotSaved(path,
                  "another program kept changing it while it was being saved; it holds "
                  "that program's text");
}

#endif

Status WriteFileSafely(const fs::path &path, std::string_view bytes, const fs::path &model) {
  const std::string wanted(bytes);
  Result<bool> saved = Save(
      path,
      [&](const std::string &current) -> Result<std::optional<std::string>> {
        if (current == wanted) return std::optional<std::string>();
        return std::optional<std::string>(wanted);
      },
      false, nullptr, model);
  if (!saved) return saved.error();
  return Done{};
}

Result<bool> EditFileSafely(const fs::path &path, const FileEdit &edit, std::string *final) {
  return Save(path, edit, true, final, {});
}

}  // namespace zoreva
