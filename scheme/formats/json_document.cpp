#include "scheme/formats/json_document.h"

#include <algorithm>
#include <iterator>
#include <vector>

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

int JsonDocument::LineOf(const json::json_pointer &pointer) const {
  const auto found = lines.find(pointer.to_string());
  return found == lines.end() ? 0 : found->second;
}

Status JsonDocument::RefuseRepeated(const json::json_pointer &pointer,
                                    const std::string &source) const {
  const auto found = repeated.find(pointer.to_string());
  if (found == repeated.end()) return Done{};
  return Error{source, found->second,
               "\"" + pointer.back() + "\" is set twice (first on line " +
                   std::to_string(LineOf(pointer)) + ")"};
}

Result<JsonDocument> ReadJsonDocument(std::string_view bytes, const std::string &source) {
  JsonDocument document;
  int lineEnds = 0;
  bool lastWasLineEnd = false;  // the parser reads one character past a number
  struct Container {
    json::json_pointer pointer;
    bool array;
    std::size_t nextIndex = 0;
  };
  std::vector<Container> open;
  json::json_pointer lastKey;
  // The pointer of a value that starts now: the member just named, or the next element.
  auto startValue = [&](bool number) {
    const int line = lineEnds + 1 - (number && lastWasLineEnd ? 1 : 0);
    if (open.empty()) {
      document.lines.emplace("", line);
      return json::json_pointer();
    }
    Container &container = open.back();
    if (!container.array) return lastKey;
    const json::json_pointer element = container.pointer / container.nextIndex++;
    document.lines.emplace(element.to_string(), line);
    return element;
  };
  const json::parser_callback_t callback = [&](int, json::parse_event_t event, json &parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        open.push_back({startValue(false), event == json::parse_event_t::array_start});
        break;
      case json::parse_event_t::key:
        lastKey = open.back().pointer / parsed.get<std::string>();
        if (!document.lines.emplace(lastKey.to_string(), lineEnds + 1).second)
          document.repeated.emplace(lastKey.to_string(), lineEnds + 1);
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
  json value = json::parse(bytes, nullptr, false, /*ignore_comments=*/true);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace zoreva
