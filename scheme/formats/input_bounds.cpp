#include "scheme/formats/input_bounds.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/text.h"

namespace zoreva {

namespace {

// "its arrays and objects nest more than 64 levels deep here, ..."
Error TooDeep(const std::string &source, int line, std::string_view what,
              std::string_view how = "levels deep") {
  return Error{source, line,
               std::string(what) + " more than " + std::to_string(kNestingLimit) + " " +
                   std::string(how) + " here, more than any such file needs; it is not read"};
}

// Reads through the bytes, counting the lines it passes.
struct Cursor {
  std::string_view bytes;
  std::size_t at = 0;
  int line = 1;

  bool Done() const { return at >= bytes.size(); }
  char Peek(std::size_t ahead = 0) const {
    return at + ahead < bytes.size() ? bytes[at + ahead] : '\0';
  }
  bool LooksAt(std::string_view text) const { return bytes.substr(at).starts_with(text); }
  void Step() {
    if (bytes[at] == '\n') ++line;
    ++at;
  }
  // Past the end of a string that `close` ends, where a backslash escapes a character when
  // `escapes`; without `multiline` a line end ends it too.
  void SkipString(std::string_view close, bool escapes, bool multiline) {
    while (!Done()) {
      if (escapes && Peek() == '\\' && at + 1 < bytes.size()) {
        Step();
        Step();
      } else if (LooksAt(close)) {
        for (std::size_t i = 0; i < close.size(); ++i) Step();
        return;
      } else if (!multiline && Peek() == '\n') {
        return;
      } else {
        Step();
      }
    }
  }
  void SkipToLineEnd() {
    while (!Done() && Peek() != '\n') Step();
  }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

Status RefuseWideText(std::string_view bytes, const std::string &source) {
  const std::string_view encoding = WideEncoding(bytes);
  if (encoding.empty()) return Done{};
  return Error{source, 0,
               "it is " + std::string(encoding) +
                   " text; this format is read as UTF-8: save the file as UTF-8"};
}

Status CheckJsonNesting(std::string_view bytes, const std::string &source) {
  Cursor cursor{bytes};
  int depth = 0;
  while (!cursor.Done()) {
    const char c = cursor.Peek();
    if (c == '"') {
      cursor.Step();
      cursor.SkipString("\"", true, true);
      continue;
    }
    if (c == '/' && cursor.Peek(1) == '/') {
      cursor.SkipToLineEnd();
      continue;
    }
    if (c == '/' && cursor.Peek(1) == '*') {
      cursor.Step();
      cursor.Step();
      cursor.SkipString("*/", false, true);
      continue;
    }
    if ((c == '[' || c == '{') && ++depth > kNestingLimit)
      return TooDeep(source, cursor.line, "its arrays and objects nest");
    if ((c == ']' || c == '}') && depth > 0) --depth;
    cursor.Step();
  }
  return Done{};
}

Status CheckTomlNesting(std::string_view bytes, const std::string &source) {
  Cursor cursor{bytes};
  std::vector<char> open;  // '[' arrays and '{' inline tables around the cursor
  bool lineStart = true, inKey = false, inHeader = false;
  int keyParts = 0;
  while (!cursor.Done()) {
    const char c = cursor.Peek();
    if (lineStart && open.empty()) {
      if (IsSpace(c)) {
        cursor.Step();
        continue;
      }
      lineStart = false;
      keyParts = 1;
      if (c == '[') {  // a table header, [name] or [[name]]
        inHeader = true;
        cursor.Step();
        if (cursor.Peek() == '[') cursor.Step();
        continue;
      }
      inKey = c != '#' && c != '\n';
    }
    if (c == '\n') {
      lineStart = true;
      inKey = inHeader = false;
    } else if (c == '#') {
      cursor.SkipToLineEnd();
      continue;
    } else if (c == '"' || c == '\'') {
      const std::string_view triple = c == '"' ? "\"\"\"" : "'''";
      const bool multiline = cursor.LooksAt(triple);
      for (std::size_t i = 0; i < (multiline ? 3u : 1u); ++i) cursor.Step();
      cursor.SkipString(multiline ? triple : triple.substr(0, 1), c == '"', multiline);
      continue;
    } else if (inKey || inHeader) {
      if (c == '.' && ++keyParts > kNestingLimit)
        return TooDeep(source, cursor.line, "its dotted key has", "parts");
      if (c == '=') inKey = false;
      if (c == ']') inHeader = false;
    } else if (c == '[' || c == '{') {
      open.push_back(c);
      if (static_cast<int>(open.size()) > kNestingLimit)
        return TooDeep(source, cursor.line, "its arrays and inline tables nest");
      inKey = c == '{';
      keyParts = 1;
    } else if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
    } else if (c == ',' && !open.empty() && open.back() == '{') {
      inKey = true;
      keyParts = 1;
    }
    cursor.Step();
  }
  return Done{};
}

// Block collections nest by indentation: each line opens one at its indent, and each further
// "- " or "? " on it ("- - x") one at its column; a later line closes those at or beyond
// its own indent. Flow collections nest by brackets. The text of quoted and block scalars
// and comments is skipped.
Status CheckYamlNesting(std::string_view bytes, const std::string &source) {
  Cursor cursor{bytes};
  std::vector<std::size_t> indents;  // the columns of the block collections open here
  std::size_t scalarIndent = 0;      // lines more indented than this are a block scalar's text
  bool inBlockScalar = false;
  int flow = 0;
  while (!cursor.Done()) {
    const std::size_t lineStart = cursor.at;
    if (flow == 0) {
      std::size_t indent = 0;
      while (cursor.Peek(indent) == ' ') ++indent;
      const char first = cursor.Peek(indent);
      const bool empty = first == '\n' || first == '\0' || first == '#' ||
                         (first == '\r' && cursor.Peek(indent + 1) == '\n');
      if (empty || (inBlockScalar && indent > scalarIndent)) {
        cursor.SkipToLineEnd();
        if (!cursor.Done()) cursor.Step();
        continue;
      }
      inBlockScalar = false;
      if (cursor.bytes.substr(cursor.at + indent).starts_with("---")) indents.clear();
      while (!indents.empty() && indents.back() >= indent) indents.pop_back();
      indents.push_back(indent);
      if (static_cast<int>(indents.size()) > kNestingLimit)
        return TooDeep(source, cursor.line, "its block collections nest");
      for (std::size_t i = 0; i < indent; ++i) cursor.Step();
    }
    const std::size_t lineIndent = indents.empty() ? 0 : indents.back();
    bool nodeStart = true, afterBlank = true;
    while (!cursor.Done() && cursor.Peek() != '\n') {
      const char c = cursor.Peek();
      const char next = cursor.Peek(1);
      const bool separated = IsSpace(next) || next == '\n' || next == '\0';
      const std::size_t column = cursor.at - lineStart;
      if (IsSpace(c)) {
        afterBlank = true;
        cursor.Step();
        continue;
      }
      if (c == '#' && afterBlank) {
        cursor.SkipToLineEnd();
        break;
      }
      afterBlank = false;
      if (nodeStart && flow == 0 && (c == '-' || c == '?') && separated) {
        if (column > lineIndent) indents.push_back(column);
        if (static_cast<int>(indents.size()) > kNestingLimit)
          return TooDeep(source, cursor.line, "its block collections nest");
        cursor.Step();
        continue;
      }
      if (nodeStart && flow == 0 && (c == '|' || c == '>')) {
        std::size_t end = 1;
        while (cursor.Peek(end) != '\0' &&
               std::string_view("+-0123456789").find(cursor.Peek(end)) != std::string_view::npos)
          ++end;
        while (IsSpace(cursor.Peek(end))) ++end;
        const char after = cursor.Peek(end);
        if (after == '\n' || after == '\0' || after == '#') {
          inBlockScalar = true;
          scalarIndent = lineIndent;
          cursor.SkipToLineEnd();
          break;
        }
      }
      if (nodeStart && (c == '"' || c == '\'')) {
        cursor.Step();
        if (c == '"') {
          cursor.SkipString("\"", true, true);
        } else {
          while (!cursor.Done()) {
            const bool quote = cursor.Peek() == '\'';
            const bool doubled = quote && cursor.Peek(1) == '\'';  // '' is one '
            cursor.Step();
            if (doubled) cursor.Step();
            if (quote && !doubled) break;
          }
        }
        nodeStart = false;
        continue;
      }
      if ((c == '[' || c == '{') && (nodeStart || flow > 0)) {
        if (static_cast<int>(indents.size()) + ++flow > kNestingLimit)
          return TooDeep(source, cursor.line, "its flow collections nest");
        nodeStart = true;
        cursor.Step();
        continue;
      }
      nodeStart = (flow > 0 && (c == ',' || c == ':')) || (c == ':' && separated);
      if (flow > 0 && (c == ']' || c == '}')) --flow;
      cursor.Step();
    }
    if (!cursor.Done()) cursor.Step();  // the line end
  }
  return Done{};
}

}  // namespace zoreva
