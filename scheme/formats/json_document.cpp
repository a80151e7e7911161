#include "scheme/formats/json_document.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <vector>

#include "scheme/formats/input_bounds.h"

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

// Builds the value from the parser's events, and beside it the place (line) of every member
// and element. A member named again replaces the earlier one, its line too.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
 public:
  Builder(JsonDocument &document, const LineCountingStream &stream, bool keepPlaces)
      : document_(document), stream_(stream), keepPlaces_(keepPlaces) {}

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
    container.memberPlace = NewPlace(container.place, container.key);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(json::array()); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  struct Container {
    json *value;
    std::size_t place;
    std::string key;  // the member being read, in an object
    std::size_t memberPlace = 0;
  };

  std::size_t NewPlace(std::size_t parent, std::string name) {
    if (!keepPlaces_) return 0;
    const auto [entry, added] =
        document_.children.emplace(std::pair(parent, std::move(name)), document_.places.size());
    if (added)
      document_.places.push_back({stream_.Line()});
    else
      document_.places[entry->second].line = stream_.Line();
    return entry->second;
  }

  // Places a value where the parser is: the root, the member just named, or the next element.
  std::pair<json *, std::size_t> Place(json value) {
    if (open_.empty()) {
      if (keepPlaces_) document_.places.push_back({stream_.Line()});
      document_.value = std::move(value);
      return {&document_.value, 0};
    }
    Container &container = open_.back();
    if (container.value->is_object()) {
      json &member = (*container.value)[container.key];
      member = std::move(value);
      return {&member, container.memberPlace};
    }
    const std::size_t place = NewPlace(container.place, std::to_string(container.value->size()));
    container.value->push_back(std::move(value));
    return {&container.value->back(), place};
  }
  bool Add(json value) {
    Place(std::move(value));
    return true;
  }
  bool Open(json value) {
    const auto [placed, place] = Place(std::move(value));
    open_.push_back({placed, place, {}});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  JsonDocument &document_;
  const LineCountingStream &stream_;
  bool keepPlaces_;
  std::vector<Container> open_;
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
                          bool keepPlaces) {
  if (Status text = RefuseWideText(bytes, source); !text) return text.error();
  if (Status bounded = CheckJsonNesting(bytes, source); !bounded) return bounded.error();
  JsonDocument document;
  LineCountingStream stream(bytes);
  Builder builder(document, stream, keepPlaces);
  const rapidjson::ParseResult parsed = Parse(syntax, stream, builder);
  if (!parsed)
    return Error{source, LineAt(bytes, parsed.Offset()),
                 std::string("not valid JSON: ") + rapidjson::GetParseError_En(parsed.Code())};
  if (stream.Tell() < bytes.size())  // the parser stopped at a NUL byte
    return Error{source, stream.Line(), "not valid JSON: a NUL byte"};
  return document;
}

}  // namespace

const JsonDocument::Place *JsonDocument::Find(const json::json_pointer &pointer) const {
  if (places.empty()) return nullptr;
  std::vector<std::string> tokens;  // from the last to the first
  for (json::json_pointer rest = pointer; !rest.empty(); rest.pop_back())
    tokens.push_back(rest.back());
  std::size_t place = 0;
  for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
    const auto found = children.find({place, *token});
    if (found == children.end()) return nullptr;
    place = found->second;
  }
  return &places[place];
}

int JsonDocument::LineOf(const json::json_pointer &pointer) const {
  const Place *place = Find(pointer);
  return place ? place->line : 0;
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
