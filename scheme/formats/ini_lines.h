// Files of "[section]" headers and "key=value" lines, as the desktop terminals keep their
// schemes (KDE and GLib key files, foot.ini, the dconf dump form, mintty's settings): the
// entries in file order with their sections and lines. What a key means is the format's
// business; a line that is neither a header, an entry, a comment nor blank is refused here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zoreva {

struct IniSyntax {
  std::string_view commentStarts = "#;";  // a line starting with one of these is a comment
  bool inlineComments = false;            // " # ..." after a value is a comment too
  bool sections = true;                   // false: the format has no headers; "[" is refused
};

struct IniEntry {
  int line;
  std::string_view section;     // "" before the first header
  std::string_view key, value;  // blanks around each removed
};

Result<std::vector<IniEntry>> ReadIniEntries(std::string_view bytes, const std::string &source,
                                             const IniSyntax &syntax = {});

// Whether the bytes have a line "[name]" (blanks around it allowed): a cheap first test for
// detection, before any parsing.
bool HasIniSection(std::string_view bytes, std::string_view name);

}  // namespace zoreva
