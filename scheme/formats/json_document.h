// A JSON document as the JSON formats read it: the parsed value and, for every member and
// array element, the line it starts on, so that a wrong value deep inside is reported where
// it is. Comments are allowed, as the editors that write these files allow them.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zoreva {

struct JsonDocument {
  nlohmann::json value;
  std::map<std::string, int> lines;     // JSON pointer ("/schemes/0/red") to its line
  std::map<std::string, int> repeated;  // members named twice in an object: the second line

  int LineOf(const nlohmann::json::json_pointer &pointer) const;  // 0 when unknown
  // An error when the member is named twice (the parser keeps the last one).
  Status RefuseRepeated(const nlohmann::json::json_pointer &pointer,
                        const std::string &source) const;
};

// The document, or the parser's complaint with its line.
Result<JsonDocument> ReadJsonDocument(std::string_view bytes, const std::string &source);

// The value only, or nothing when the bytes are not JSON: for the content tests.
std::optional<nlohmann::json> ParseJsonQuietly(std::string_view bytes);

}  // namespace zoreva
