#include "scheme/formats/registry_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "common/text.h"

namespace zoreva {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";

int LineAt(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The export as UTF-8 text: UTF-16LE after its byte-order mark, else UTF-8 (a mark dropped).
Result<std::string> DecodeText(std::string_view bytes, const std::string &source) {
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0)
      return Error{source, 0, "UTF-16 text with an odd number of bytes: the file is cut short"};
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      std::uint32_t unit =
          static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
      if (unit >= 0xD800 && unit <= 0xDFFF) {
        const bool high = unit < 0xDC00;
        std::uint32_t low = 0;
        if (high && i + 3 < bytes.size())
          low = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3])
                                                               << 8;
        if (!high || low < 0xDC00 || low > 0xDFFF)
          return Error{source, LineAt(text), "a broken UTF-16 surrogate pair"};
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      if (unit == 0) return Error{source, LineAt(text), "the text holds a NUL character"};
      AppendUtf8(text, unit);
    }
    return text;
  }
  if (bytes.starts_with("\xFE\xFF"))
    return Error{source, 0, "UTF-16 big-endian text; the registry editor writes UTF-16LE"};
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos)
    return Error{source, LineAt(bytes.substr(0, nul)),
                 "the text holds a NUL byte (UTF-16 without its byte-order mark?)"};
  return std::string(bytes);
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A quoted name or string at the start of `text`: its unescaped content and the rest after the
// closing quote, or nothing when the quotes or escapes are broken.
bool TakeQuoted(std::string_view &text, std::string &content) {
  if (!text.starts_with('"')) return false;
  content.clear();
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (text[i] == '\\') {
      if (++i == text.size() || (text[i] != '\\' && text[i] != '"')) return false;
    }
    content += text[i];
  }
  return false;
}

}  // namespace

const RegistryValue *RegistryKey::Find(std::string_view name) const {
  for (const RegistryValue &value : values)
    if (SameInAnyCase(value.name, name)) return &value;
  return nullptr;
}

bool LooksLikeRegistryFile(std::string_view bytes, std::string_view valuePrefix) {
  const Result<std::string> text = DecodeText(bytes, {});
  if (!text.ok()) return false;
  bool headerSeen = false;
  for (std::string_view line : Lines(*text)) {
    line = TrimBlanks(line);
    if (line.empty() || line.starts_with(';')) continue;
    if (!headerSeen) {
      if (line != kHeader && line != kOldHeader) return false;
      headerSeen = true;
    } else if (line.starts_with('"') && StartsInAnyCase(line.substr(1), valuePrefix)) {
      return true;
    }
  }
  return false;
}

Result<RegistryFile> ReadRegistryFile(std::string_view bytes, const std::string &source) {
  Result<std::string> text = DecodeText(bytes, source);
  if (!text.ok()) return text.error();
  const std::vector<std::string_view> lines = Lines(*text);
  RegistryFile file;
  bool headerSeen = false;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    std::string_view line = TrimBlanks(lines[index]);
    if (line.empty() || line.starts_with(';')) continue;
    if (!headerSeen) {
      if (line != kHeader && line != kOldHeader)
        return Error{
            source, number,
            "not a registry export: the first line must be \"" + std::string(kHeader) + "\""};
      headerSeen = true;
      continue;
    }
    if (line.starts_with('[')) {
      if (!line.ends_with(']') || line.size() < 3)
        return Error{source, number, "a key line must be [KEY\\PATH]"};
      // A key named again continues the one before, as the registry editor imports it.
      const std::string_view path = line.substr(1, line.size() - 2);
      const auto same =
          std::find_if(file.keys.begin(), file.keys.end(),
                       [&](const RegistryKey &key) { return SameInAnyCase(key.path, path); });
      if (same == file.keys.end()) {
        file.keys.push_back({std::string(path), number, {}});
      } else {
        std::rotate(same, same + 1, file.keys.end());  // the values that follow are its own
      }
      continue;
    }
    RegistryValue value{{}, {}, number};
    if (line.starts_with("@")) {
      line.remove_prefix(1);
    } else if (!TakeQuoted(line, value.name)) {
      return Error{source, number,
                   line.starts_with('"')
                       ? "a value name with a missing quote or a broken escape"
                       : "neither a [key], a \"name\"=value line nor a ; comment"};
    }
    line = TrimBlanks(line);
    if (!line.starts_with('='))
      return Error{source, number, "\"" + value.name + "\" has no '=' after its name"};
    value.data = std::string(TrimBlanks(line.substr(1)));
    // Binary and multi-string data continue on the next lines after a closing backslash.
    while (!value.data.starts_with('"') && value.data.ends_with('\\') && index + 1 < lines.size()) {
      value.data.pop_back();
      value.data += TrimBlanks(lines[++index]);
    }
    if (file.keys.empty()) return Error{source, number, "a value before the first [key] line"};
    // A value set again takes the later data, as the registry editor imports the lines in turn.
    RegistryKey &key = file.keys.back();
    std::erase_if(key.values, [&](const RegistryValue &earlier) {
      return SameInAnyCase(earlier.name, value.name);
    });
    key.values.push_back(std::move(value));
  }
  if (!headerSeen) return Error{source, 0, "an empty file, not a registry export"};
  return file;
}

namespace {

std::string KeyName(const RegistryKey &key, std::string (*displayName)(std::string_view)) {
  const std::size_t slash = key.path.rfind('\\');
  return displayName(slash == std::string::npos ? std::string_view(key.path)
                                                : std::string_view(key.path).substr(slash + 1));
}

}  // namespace

std::vector<std::string> RegistryKeyNames(std::string_view bytes,
                                          bool (*holdsColours)(const RegistryKey &),
                                          std::string (*displayName)(std::string_view)) {
  const Result<RegistryFile> file = ReadRegistryFile(bytes, "");
  std::vector<std::string> names;
  if (file.ok())
    for (const RegistryKey &key : file->keys)
      if (holdsColours(key)) names.push_back(KeyName(key, displayName));
  return names;
}

Result<const RegistryKey *> PickRegistryKey(const RegistryFile &file, const ReadRequest &request,
                                            std::string_view wanted,
                                            bool (*holdsColours)(const RegistryKey &),
                                            std::string (*displayName)(std::string_view)) {
  std::vector<const RegistryKey *> candidates;
  for (const RegistryKey &key : file.keys)
    if (holdsColours(key)) candidates.push_back(&key);
  auto nameOf = [&](const RegistryKey &key) { return KeyName(key, displayName); };
  std::string list;
  for (const RegistryKey *key : candidates)
    list += (list.empty() ? "\"" : ", \"") + nameOf(*key) + "\"";

  if (!request.schemeName.empty()) {
    for (const RegistryKey *key : candidates)
      if (SameInAnyCase(nameOf(*key), request.schemeName) ||
          SameInAnyCase(key->path, request.schemeName))
        return key;
    return Error{request.source, 0,
                 "no key named \"" + request.schemeName + "\" holds colours" +
                     (list.empty() ? std::string() : "; the keys with colours are " + list)};
  }
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty())
    return Error{request.source, 0,
                 "no key holds the colours: all 16 are missing (" + std::string(wanted) + ")"};
  return Error{request.source, 0, "several keys hold colours; pick one by name: " + list};
}

Result<std::string> RegistryString(const RegistryValue &value, const std::string &source) {
  std::string_view data = value.data;
  std::string content;
  if (!TakeQuoted(data, content) || !data.empty())
    return Error{source, value.line,
                 "\"" + value.name + "\" must be a string in quotes, not " + value.data};
  return content;
}

Result<unsigned long> RegistryDword(const RegistryValue &value, const std::string &source) {
  std::string_view data = value.data;
  unsigned long number = 0;
  const bool prefixed = StartsInAnyCase(data, "dword:");
  if (prefixed) data.remove_prefix(6);
  const auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), number, 16);
  if (!prefixed || data.empty() || data.size() > 8 || error != std::errc() ||
      end != data.data() + data.size())
    return Error{source, value.line,
                 "\"" + value.name + "\" must be dword:XXXXXXXX (8 hex digits), not " + value.data};
  return number;
}

std::string WriteRegistryFile(std::string_view keyPath,
                              const std::vector<std::pair<std::string, std::string>> &values) {
  std::string text = std::string(kHeader) + "\r\n\r\n[" + std::string(keyPath) + "]\r\n";
  for (const auto &[name, data] : values) text += "\"" + name + "\"=" + data + "\r\n";
  text += "\r\n";
  // Everything written here is ASCII, so each character is one UTF-16 unit.
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

}  // namespace zoreva
