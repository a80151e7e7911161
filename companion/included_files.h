// The files a scheme includes (kitty's include and globinclude), read from the disk for the
// readers: a name relative to the including file's folder ("-", standard input, includes from
// the current folder), "~" and $VARIABLES expanded, and a glob matched as kitty matches it
// (a pattern relative to that folder; "*", "?" and "[...]" within a name, "**" for any
// number of folders; the matching files in the order of their names).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "scheme/formats.h"

namespace zoreva {

Result<std::vector<IncludedFile>> ReadIncludedFiles(std::string_view name, bool glob,
                                                    const std::string &includingFile);

// "~" and "~/..." as the home folder, $NAME and ${NAME} as the environment's values (a name
// not set stays as it is).
std::string ExpandHomeAndVariables(std::string_view name);

// Whether a file or folder name matches one part of a glob: "*" any characters, "?" one,
// "[abc]", "[a-z]" and "[!abc]" one of (or none of) a set.
bool GlobPartMatches(std::string_view pattern, std::string_view name);

}  // namespace zoreva
