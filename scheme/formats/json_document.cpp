#include "scheme/formats/json_document.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "scheme/formats/input_bounds.h"

namespace zoreva {

namespace {

using nlohmann::json;

// Reads the bytes for the parser and counts the line ends it has passed, so that each parse
// event knows the line its token is on.
class LineCountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char *;
  using reference = const char &;

  LineCountingIterator(const char *position, int *lineEnds, bool *lastWasLineEnd)
      : position_(position), lineEnds_(lineEnds), lastWasLineEnd_(lastWasLineEnd) {}
  reference operator*() const { return *position_; }
  LineCountingIterator &operator++() {
    *lastWasLineEnd_ = *position_ == '\n';
    if (*lastWasLineEnd_) ++*lineEnds_;
    ++position_;
    return *this;
  }
  LineCountingIterator operator++(int) {
    LineCountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const LineCountingIterator &other) const { return position_ == other.position_; }

 private:
  const char *position_;
  int *lineEnds_;
  bool *lastWasLineEnd_;
};

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." without
// the parts our own "FILE:LINE:" prefix already says.
std::string PlainMessage(const std::string &what) {
  std::string_view message = what;
  if (message.starts_with("[json.exception.")) message.remove_prefix(message.find(']') + 1);
  const std::size_t colon = message.find(": ");
  if (message.find("parse error") != std::string_view::npos && colon != std::string_view::npos)
    message.remove_prefix(colon + 2);
  while (message.starts_with(' ')) message.remove_prefix(1);
  return std::string(message);
}

// Reads the document without building it, to learn whether and where it is not valid JSON:
// the parser hands its error to parse_error here instead of throwing it.
struct ErrorFinder : nlohmann::json_sax<json> {
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t &) override { return true; }
  bool string(string_t &) override { return true; }
  bool binary(binary_t &) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t &) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string &,
                   const nlohmann::detail::exception &error) override {
    byte = position;
    message = error.what();
    return false;
  }
  std::size_t byte = 0;
  std::string message;
};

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

Status JsonDocument::RefuseRepeated(const json::json_pointer &pointer,
                                    const std::string &source) const {
  const Place *place = Find(pointer);
  if (!place || place->repeatedLine == 0) return Done{};
  return Error{source, place->repeatedLine,
               "\"" + pointer.back() + "\" is set twice (first on line " +
                   std::to_string(place->line) + ")"};
}

Result<JsonDocument> ReadJsonDocument(std::string_view bytes, const std::string &source) {
  if (Status text = RefuseWideText(bytes, source); !text) return text.error();
  if (Status bounded = CheckJsonNesting(bytes, source); !bounded) return bounded.error();
  JsonDocument document;
  int lineEnds = 0;
  bool lastWasLineEnd = false;  // the parser reads one character past a number
  struct Container {
    std::size_t place;
    bool array;
    std::size_t nextIndex = 0;
  };
  std::vector<Container> open;
  std::size_t lastMember = 0;
  const auto newPlace = [&](std::size_t parent, std::string name, int line) {
    const auto [entry, added] =
        document.children.emplace(std::pair(parent, std::move(name)), document.places.size());
    if (added)
      document.places.push_back({line, 0});
    else if (document.places[entry->second].repeatedLine == 0)
      document.places[entry->second].repeatedLine = line;
    return entry->second;
  };
  // The place of a value that starts now: the member just named, or the next element.
  auto startValue = [&](bool number) {
    const int line = lineEnds + 1 - (number && lastWasLineEnd ? 1 : 0);
    if (open.empty()) {
      if (document.places.empty()) document.places.push_back({line, 0});
      return std::size_t{0};
    }
    Container &container = open.back();
    if (!container.array) return lastMember;
    return newPlace(container.place, std::to_string(container.nextIndex++), line);
  };
  const json::parser_callback_t callback = [&](int, json::parse_event_t event, json &parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        open.push_back({startValue(false), event == json::parse_event_t::array_start});
        break;
      case json::parse_event_t::key:
        lastMember = newPlace(open.back().place, parsed.get<std::string>(), lineEnds + 1);
        break;
      case json::parse_event_t::value: startValue(parsed.is_number()); break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end: open.pop_back(); break;
    }
    return true;
  };
  const LineCountingIterator begin(bytes.data(), &lineEnds, &lastWasLineEnd),
      end(bytes.data() + bytes.size(), &lineEnds, &lastWasLineEnd);
  // A scheme refused is an everyday outcome: it is found without an exception, and only a
  // valid document is then built.
  ErrorFinder finder;
  if (!json::sax_parse(bytes.begin(), bytes.end(), &finder, nlohmann::json::input_format_t::json,
                       true, /*ignore_comments=*/true)) {
    const std::size_t read =
        std::min<std::size_t>(finder.byte > 0 ? finder.byte - 1 : 0, bytes.size());
    const int line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + read, '\n'));
    return Error{source, line, "not valid JSON: " + PlainMessage(finder.message)};
  }
  document.value = json::parse(begin, end, callback, /*allow_exceptions=*/false,
                               /*ignore_comments=*/true);
  if (document.value.is_discarded()) return Error{source, lineEnds + 1, "not valid JSON"};
  return document;
}

std::optional<json> ParseJsonQuietly(std::string_view bytes) {
  if (!CheckJsonNesting(bytes, "")) return std::nullopt;
  json value = json::parse(bytes, nullptr, false, /*ignore_comments=*/true);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace zoreva
