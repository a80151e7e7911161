// Writing a file the one safe way, for the settings file, every -o output and every
// picture. The new bytes go to a scratch file beside the old one, are flushed to the disk
// and renamed over it, so that a failure at any point leaves the old file whole; the new
// file keeps the old one's mode, owner, group, ACL, extended attributes and file flags (on
// Windows the platform's replace call keeps its attributes and security). Where a
// replace could not keep them (a file of another owner, a file with hard links, an
// attribute that cannot be copied) the file is written in place instead, after a backup
// copy beside it that a failure restores. A link is written through: its target changes.
//
// What is refused before anything is written, with an error naming the file and why: a
// path that is not a regular file (a folder, a device, a FIFO, a socket), a file that is
// read-only by its permission bits or attributes (whoever runs), immutable or append-only,
// a folder that does not exist or does not let the new file be made beside the old.
//
// A save holds a lock on the file (an advisory lock that every writer of this program
// takes, the host emulator's too), so that two saves never interleave. Scratch and backup
// files have unique names ("veldra.ini.3f09a1c2d4b5e6f7.zoreva-new"); a save removes any
// that an interrupted save of the same file left, and the signals that end a program
// wait until a save is over. The platform's calls live in file_replace.cpp alone.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zoreva {

// Replaces the file (or creates it) with the bytes. A file made new beside another, whose
// companion it is (`model`, such as the settings file's history), takes its group and mode
// (and its owner, where the system lets the writer give it), so that whoever may write the
// one may write the other.
Status WriteFileSafely(const std::filesystem::path &path, std::string_view bytes,
                       const std::filesystem::path &model = {});

// The new bytes for the file's current bytes (empty for a missing file), nothing when the
// file stays as it is, or an error that leaves it so.
using FileEdit = std::function<Result<std::optional<std::string>>(const std::string &current)>;

// Read, edit and replace under the lock: the file is read, edited and, just before the
// replace, read again; when another program changed it meanwhile, the edit is made again on
// what it holds now, so that neither change is lost (after a few tries that each met a
// change, the save is refused). Answers whether the file changed; `final` receives the bytes
// it holds when this returns.
Result<bool> EditFileSafely(const std::filesystem::path &path, const FileEdit &edit,
                            std::string *final = nullptr);

// For tests: called once per try of EditFileSafely after the new bytes are on the disk and
// before the file is read again, where another program's change would be lost without the
// second read.
void SetBeforeReplaceHookForTesting(std::function<void()> hook);

}  // namespace zoreva
