#include "scheme/formats/ini_lines.h"

#include "scheme/formats/text_lines.h"

namespace zoreva {

Result<std::vector<IniEntry>> ReadIniEntries(std::string_view bytes, const std::string &source,
                                             const IniSyntax &syntax) {
  std::vector<IniEntry> entries;
  std::string_view section;
  for (const TextLine &line : TrimmedLines(bytes)) {
    std::string_view text = line.text;
    if (text.empty() || syntax.commentStarts.find(text.front()) != std::string_view::npos) continue;
    if (text.front() == '[') {
      if (!syntax.sections)
        return Error{source, line.number, "a [section] header, which this format has none of"};
      if (!text.ends_with(']'))
        return Error{source, line.number, "a section header without its closing \"]\""};
      section = TrimBlanks(text.substr(1, text.size() - 2));
      continue;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || TrimBlanks(text.substr(0, equals)).empty())
      return Error{source, line.number,
                   "expected \"key=value\"" +
                       std::string(syntax.sections ? " or a [section]" : "") + ", not \"" +
                       std::string(text) + "\""};
    std::string_view value = TrimBlanks(text.substr(equals + 1));
    if (syntax.inlineComments)
      for (std::size_t i = 0; i < value.size(); ++i)
        if (value[i] == '#' && i > 0 && IsBlank(value[i - 1])) {
          value = TrimBlanks(value.substr(0, i));
          break;
        }
    entries.push_back({line.number, section, TrimBlanks(text.substr(0, equals)), value});
  }
  return entries;
}

bool HasIniSection(std::string_view bytes, std::string_view name) {
  for (std::size_t at = bytes.find('['); at != std::string_view::npos;
       at = bytes.find('[', at + 1)) {
    const std::size_t lineStart = bytes.rfind('\n', at);
    if (!TrimBlanks(bytes.substr(lineStart + 1, at - (lineStart + 1))).empty()) continue;
    const std::size_t close = bytes.find(']', at);
    if (close == std::string_view::npos) return false;
    if (TrimBlanks(bytes.substr(at + 1, close - at - 1)) == name) return true;
  }
  return false;
}

}  // namespace zoreva
