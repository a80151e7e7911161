// Property lists as values: read from their XML form (each value with its line) and from
// the binary form ("bplist00") that keyed archives inside them use, and written back in the
// binary form. Reading is bounded (size, object count, nesting) so that no input, however
// made, costs more than a small file does.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zoreva {

struct PlistEntry;

struct PlistValue {
  enum class Kind { kBoolean, kInteger, kReal, kString, kData, kDate, kUid, kArray, kDict };
  Kind kind = Kind::kString;
  bool boolean = false;
  std::int64_t integer = 0;         // also a UID's object number
  double real = 0;                  // also a date's seconds
  std::string bytes;                // a string's UTF-8 or a data's bytes
  std::vector<PlistValue> items;    // an array's
  std::vector<PlistEntry> entries;  // a dict's, each key once, in the order first given
  int line = 0;                     // where an XML value starts; 0 in a binary list

  const PlistValue *Find(std::string_view key) const;
};

struct PlistEntry {
  std::string key;
  PlistValue value;
};

// "<dict>", "<data>", "a UID" ...: a value's kind as messages name it.
std::string_view KindName(PlistValue::Kind kind);

// The value of a <plist> element's XML text, or an error naming the line. A key given twice in
// a <dict> takes the later value; a <dict> whose one key is "CF$UID" is the UID of a keyed
// archive.
Result<PlistValue> ReadXmlPlist(std::string_view bytes, const std::string &source);

// A binary property list; the error's line is 0 and its message says what is wrong.
Result<PlistValue> ReadBinaryPlist(std::string_view bytes, const std::string &source);

std::string WriteBinaryPlist(const PlistValue &value);

std::string DecodeBase64(std::string_view text, bool &valid);  // blanks and line ends skipped
std::string EncodeBase64(std::string_view bytes);

// The XML frame every property list file opens with (declaration, document type, <plist>),
// added to an empty document; answers the top <dict> to fill.
pugi::xml_node AppendXmlPropertyList(pugi::xml_document &document);

}  // namespace zoreva
