// Line-based scheme files ("key value" and "key = value" lines): the lines of a file with
// their numbers, without line ends, a leading UTF-8 byte-order mark or surrounding blanks.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace zoreva {

struct TextLine {
  int number;             // 1-based
  std::string_view text;  // blanks (spaces, tabs) around it removed
};

std::vector<TextLine> TrimmedLines(std::string_view bytes);

// The key before the first blank and the rest after the blanks that follow it.
struct KeyAndRest {
  std::string_view key, rest;
};
KeyAndRest SplitAtFirstBlank(std::string_view text);

// The number N of a colour key "colorN" (any N of up to three digits), or nothing.
std::optional<int> ColourKeyIndex(std::string_view key);

// A plain decimal number of up to three digits, no sign, no blanks.
std::optional<int> SmallDecimal(std::string_view text);

}  // namespace zoreva
