// A JSON document as the JSON formats read it: the parsed value and, for every member and
// array element, the line it starts on, so that a wrong value deep inside is reported where
// it is. Each format says which liberties its program takes with the standard (comments,
// trailing commas); a member named twice keeps its later value, as the programs' own JSON
// readers do.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace zoreva {

struct JsonSyntax {
  bool comments = true;         // "// ..." and "/* ... */"
  bool trailingCommas = false;  // [1, 2,] and {"a": 1,}
};

struct JsonDocument {
  nlohmann::json value;

  int LineOf(const nlohmann::json::json_pointer &pointer) const;  // 0 when unknown

  // Each value's place: a tree beside the value, each member or element kept under its
  // container by name (an element by its index as text), so that the places take memory
  // and time in proportion to the document, however deep.
  struct Place {
    int line = 0;  // of the last member of the name, the one that counts
  };
  std::vector<Place> places;  // [0] is the document's own value
  std::map<std::pair<std::size_t, std::string>, std::size_t> children;

  const Place *Find(const nlohmann::json::json_pointer &pointer) const;
};

// The document, or the parser's complaint with its line; a document nested deeper than
// kNestingLimit (scheme/formats/input_bounds.h) is refused before it is parsed.
Result<JsonDocument> ReadJsonDocument(std::string_view bytes, const std::string &source,
                                      JsonSyntax syntax = {});

// The value only, or nothing when the bytes are not JSON: for the content tests.
std::optional<nlohmann::json> ParseJsonQuietly(std::string_view bytes, JsonSyntax syntax = {});

}  // namespace zoreva
