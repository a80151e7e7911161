#include "scheme/formats/json_document.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <vector>

namespace zoreva {

namespace {

using nlohmann::json;

// The bytes for the parser, counting the line ends it has taken so that each parse event
// knows the line its token is on. A NUL byte reads as the end, which the caller checks.
class LineCountingStream {
 public:
  using Ch = char;
  explicit LineCountingStream(std::string_view bytes)
      : begin_(bytes.data()), position_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  Ch Peek() const { return position_ < end_ ? *position_ : '\0'; }
  Ch Take() {
    if (position_ >= end_) return '\0';
    if (*position_ == '\n') ++line_;
    return *position_++;
  }
  std::size_t Tell() const { return static_cast<std::size_t>(position_ - begin_); }
  int Line() const { return line_; }
  // Only for writing streams; the reader never calls them.
  Ch *PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch *) { return 0; }

 private:
  const char *begin_, *position_, *end_;
  int line_ = 1;
};

// Builds the value from the parser's events, with the line of every member and element.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
 public:
  Builder(JsonDocument &document, const LineCountingStream &stream, bool keepLines)
      : document_(document), stream_(stream), keepLines_(keepLines) {}

  bool Null() { return Add(json(nullptr)); }
  bool Bool(bool value) { return Add(json(value)); }
  bool Int(int value) { return Add(json(value)); }
  bool Uint(unsigned value) { return Add(json(value)); }
  bool Int64(std::int64_t value) { return Add(json(value)); }
  bool Uint64(std::uint64_t value) { return Add(json(value)); }
  bool Double(double value) { return Add(json(value)); }
  bool String(const char *text, rapidjson::SizeType length, bool) {
    return Add(json(std::string(text, length)));
  }
  bool StartObject() { return Open(json::object()); }
  bool Key(const char *text, rapidjson::SizeType length, bool) {
    Container &container = open_.back();
    container.key.assign(text, length);
    if (keepLines_)
      document_.lines[(container.pointer / container.key).to_string()] = stream_.Line();
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(json::array()); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  bool TooDeep() const { return tooDeep_; }

 private:
  struct Container {
    json *value;
    json::json_pointer pointer;
    std::string key;  // the member being read, in an object
  };

  // Places a value where the parser is: the root, the member just named (a later one of the
  // same name replacing it), or the next element.
  json *Place(json value, json::json_pointer *pointer) {
    if (open_.empty()) {
      if (keepLines_) document_.lines[""] = stream_.Line();
      document_.value = std::move(value);
      return &document_.value;
    }
    Container &container = open_.back();
    if (container.value->is_object()) {
      *pointer = container.pointer / container.key;
      json &member = (*container.value)[container.key];
      member = std::move(value);
      return &member;
    }
    *pointer = container.pointer / container.value->size();
    if (keepLines_) document_.lines[pointer->to_string()] = stream_.Line();
    container.value->push_back(std::move(value));
    return &container.value->back();
  }
  bool Add(json value) {
    json::json_pointer pointer;
    Place(std::move(value), &pointer);
    return true;
  }
  bool Open(json value) {
    if (static_cast<int>(open_.size()) >= kJsonNestingLimit) {
      tooDeep_ = true;
      return false;
    }
    json::json_pointer pointer;
    json *placed = Place(std::move(value), &pointer);
    open_.push_back({placed, std::move(pointer), {}});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  JsonDocument &document_;
  const LineCountingStream &stream_;
  bool keepLines_;
  std::vector<Container> open_;
  bool tooDeep_ = false;
};

template <unsigned kFlags>
rapidjson::ParseResult Parse(LineCountingStream &stream, Builder &builder) {
  rapidjson::Reader reader;
  return reader
      .Parse<kFlags | rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
          stream, builder);
}

rapidjson::ParseResult Parse(JsonSyntax syntax, LineCountingStream &stream, Builder &builder) {
  using namespace rapidjson;
  if (syntax.comments && syntax.trailingCommas)
    return Parse<kParseCommentsFlag | kParseTrailingCommasFlag>(stream, builder);
  if (syntax.comments) return Parse<kParseCommentsFlag>(stream, builder);
  if (syntax.trailingCommas) return Parse<kParseTrailingCommasFlag>(stream, builder);
  return Parse<kParseDefaultFlags>(stream, builder);
}

int LineAt(std::string_view bytes, std::size_t offset) {
  offset = std::min(offset, bytes.size());
  return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

Result<JsonDocument> Read(std::string_view bytes, const std::string &source, JsonSyntax syntax,
                          bool keepLines) {
  JsonDocument document;
  LineCountingStream stream(bytes);
  Builder builder(document, stream, keepLines);
  const rapidjson::ParseResult parsed = Parse(syntax, stream, builder);
  if (builder.TooDeep())
    return Error{source, stream.Line(),
                 "not valid JSON: nested deeper than " + std::to_string(kJsonNestingLimit) +
                     " objects and arrays"};
  if (!parsed)
    return Error{source, LineAt(bytes, parsed.Offset()),
                 std::string("not valid JSON: ") + rapidjson::GetParseError_En(parsed.Code())};
  if (stream.Tell() < bytes.size())  // the parser stopped at a NUL byte
    return Error{source, stream.Line(), "not valid JSON: a NUL byte"};
  return document;
}

}  // namespace

int JsonDocument::LineOf(const json::json_pointer &pointer) const {
  const auto found = lines.find(pointer.to_string());
  return found == lines.end() ? 0 : found->second;
}

Result<JsonDocument> ReadJsonDocument(std::string_view bytes, const std::string &source,
                                      JsonSyntax syntax) {
  return Read(bytes, source, syntax, true);
}

std::optional<json> ParseJsonQuietly(std::string_view bytes, JsonSyntax syntax) {
  Result<JsonDocument> document = Read(bytes, "", syntax, false);
  if (!document) return std::nullopt;
  return std::move(document->value);
}

}  // namespace zoreva
