// Registry export files (.reg) as the registry editor writes them: UTF-16LE with a byte-order
// mark (or UTF-8/ASCII from other tools), a header line, [key] lines and "name"=value lines.
// Shared by the formats that keep their colours in the registry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "scheme/formats.h"

namespace zoreva {

struct RegistryValue {
  std::string name;  // unescaped, as written between the quotes
  std::string data;  // everything after '=', continuation lines joined
  int line = 0;
};

struct RegistryKey {
  std::string path;  // "HKEY_CURRENT_USER\Console"
  int line = 0;
  std::vector<RegistryValue> values;

  const RegistryValue *Find(std::string_view name) const;  // names match in any case
};

struct RegistryFile {
  std::vector<RegistryKey> keys;
};

// True when the bytes start with a registry editor's header line, in any of its encodings, and
// a value line names a value that starts with `valuePrefix` (in any case).
bool LooksLikeRegistryFile(std::string_view bytes, std::string_view valuePrefix);
// The keys and values of an export; a value outside any key and a line that is neither a key,
// a value nor a comment are refused with their line; a value named again in a key keeps
// the later data, as the registry editor imports it.
Result<RegistryFile> ReadRegistryFile(std::string_view bytes, const std::string &source);

// The one key that holds the colours: the only key for which `holdsColours` is true, or the
// one `request.schemeName` names (its whole path or its last part, in any case, after
// `displayName` decoding). Several without a name are an error that lists the keys; none is
// an error that names the `wanted` values.
Result<const RegistryKey *> PickRegistryKey(const RegistryFile &file, const ReadRequest &request,
                                            std::string_view wanted,
                                            bool (*holdsColours)(const RegistryKey &),
                                            std::string (*displayName)(std::string_view lastPart));

// The names PickRegistryKey takes for the keys that hold colours, in the file's order.
std::vector<std::string> RegistryKeyNames(std::string_view bytes,
                                          bool (*holdsColours)(const RegistryKey &),
                                          std::string (*displayName)(std::string_view lastPart));

// The string data of a value ("...", with \\ and \" unescaped), or an error naming it.
Result<std::string> RegistryString(const RegistryValue &value, const std::string &source);
// The dword data of a value (dword:0000abcd), or an error naming it.
Result<unsigned long> RegistryDword(const RegistryValue &value, const std::string &source);

// A registry editor's file: UTF-16LE with byte-order mark, its header, CRLF line ends, the key
// and "name"=data lines given (data already in registry form) and the closing blank line.
std::string WriteRegistryFile(std::string_view keyPath,
                              const std::vector<std::pair<std::string, std::string>> &values);

}  // namespace zoreva
