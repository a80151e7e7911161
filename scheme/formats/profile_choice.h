// The one wording for a file that holds several profiles when --name picks none of them:
// the desktop terminals' configurations keep a profile per section.
#pragma once

#include <cstddef>
#include <string>

#include "common/result.h"
#include "scheme/formats.h"

namespace zoreva {

// `count` profiles with a palette, `names` listing them as the file shows them. With a
// --name that matched none: "no profile named ..."; else "the file holds N profiles ...".
Error ProfileNotChosen(const ReadRequest &request, std::size_t count, const std::string &names);

}  // namespace zoreva
