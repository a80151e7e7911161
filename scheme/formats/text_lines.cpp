#include "scheme/formats/text_lines.h"

namespace zoreva {

std::vector<TextLine> TrimmedLines(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::vector<TextLine> lines;
  int number = 1;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({number++, TrimBlanks(line)});
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

KeyAndRest SplitAtFirstBlank(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  return {text.substr(0, end), TrimBlanks(text.substr(end))};
}

std::optional<int> SmallDecimal(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<int> ColourKeyIndex(std::string_view key) {
  constexpr std::string_view kPrefix = "color";
  if (!key.starts_with(kPrefix)) return std::nullopt;
  return SmallDecimal(key.substr(kPrefix.size()));
}

}  // namespace zoreva
