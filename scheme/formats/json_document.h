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

#include "common/result.h"

namespace zoreva {

struct JsonSyntax {
  bool comments = true;         // "// ..." and "/* ... */"
  bool trailingCommas = false;  // [1, 2,] and {"a": 1,}
};

// Objects and arrays nested deeper than this are refused: no scheme needs more, and a
// bound keeps the work on hostile input small.
inline constexpr int kJsonNestingLimit = 128;

struct JsonDocument {
  nlohmann::json value;
  std::map<std::string, int> lines;  // JSON pointer ("/schemes/0/red") to its line

  int LineOf(const nlohmann::json::json_pointer &pointer) const;  // 0 when unknown
};

// The document, or the parser's complaint with its line.
Result<JsonDocument> ReadJsonDocument(std::string_view bytes, const std::string &source,
                                      JsonSyntax syntax = {});

// The value only, or nothing when the bytes are not JSON: for the content tests.
std::optional<nlohmann::json> ParseJsonQuietly(std::string_view bytes, JsonSyntax syntax = {});

}  // namespace zoreva
