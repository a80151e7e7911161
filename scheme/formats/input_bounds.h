// Bounds on a document's nesting, checked on the bytes before a parser sees them: the
// libraries descend one level per nested array, table or key part, so a file of a few KiB
// that nests thousands of levels deep would exhaust the stack or take time and memory out
// of all proportion. No scheme or settings file nests more than a handful of levels; a
// file beyond the bound is refused with a one-line error naming the line where it passes
// it. The scans are small tokenisers that know each language's strings and comments, and
// they do not depend on which library parses afterwards.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace zoreva {

// The deepest nesting read: arrays and objects in JSON, arrays, inline tables and the parts
// of a dotted key in TOML, block and flow collections in YAML.
constexpr int kNestingLimit = 64;

// Refuses UTF-16 or UTF-32 text, naming its encoding, for the formats that are read as
// UTF-8: read as bytes it would seem to hold nothing at all.
Status RefuseWideText(std::string_view bytes, const std::string &source);

Status CheckJsonNesting(std::string_view bytes, const std::string &source);
Status CheckTomlNesting(std::string_view bytes, const std::string &source);
Status CheckYamlNesting(std::string_view bytes, const std::string &source);

}  // namespace zoreva
