// Gogh's theme files (.yml): color_01 to color_16 in ANSI order as "#rrggbb", beside name,
// author, variant, background, foreground and cursor, which the 16 colours do not need.
#include <string>

#include "scheme/formats/colour_collector.h"
#include "scheme/formats/format_list.h"
#include "scheme/formats/toml_yaml_documents.h"

namespace zoreva {

namespace {

std::string KeyOf(int ansi) { return AnsiKeyName("color_", ansi, 1, 2); }

// The ANSI index of a key "color_01" .. "color_16".
std::optional<int> AnsiIndexOfKey(std::string_view key) {
  if (key.size() != 8 || !key.starts_with("color_")) return std::nullopt;
  const char tens = key[6], units = key[7];
  if (tens < '0' || tens > '1' || units < '0' || units > '9') return std::nullopt;
  const int number = (tens - '0') * 10 + (units - '0');
  if (number < 1 || number > kColourCount) return std::nullopt;
  return number - 1;
}

bool LooksLikeGogh(std::string_view bytes) {
  try {
    const Result<YAML::Node> document = ParseYaml(bytes, "");
    if (!document.ok() || !document->IsMap()) return false;
    for (const auto &entry : *document)
      if (entry.first.IsScalar() && AnsiIndexOfKey(entry.first.Scalar())) return true;
    return false;
  } catch (const std::exception &) {
    return false;
  }
}

Result<ColourSet> ReadColours(std::string_view bytes, const std::string &source) {
  Result<YAML::Node> document = ParseYaml(bytes, source);
  if (!document) return document.error();
  Result<YamlEntries> entries = MappingEntries(*document, "", source);
  if (!entries) return entries.error();
  ColourCollector collector(source, KeyOf);
  for (const auto &[key, value, line] : *entries) {
    const std::optional<int> ansi = AnsiIndexOfKey(key);
    if (!ansi) continue;
    const std::optional<std::string> text = TextOf(value);
    const std::optional<Rgb> colour = text ? ParseColourText(*text, {}) : std::nullopt;
    if (!colour) return Error{source, line, NotAColour(key, value, "of the form '#rrggbb'")};
    if (Status added = collector.Add(*ansi, *colour, line); !added) return added.error();
  }
  return collector.FinishAnsi();
}

Result<ColourSet> ReadGogh(std::string_view bytes, const ReadRequest &request) {
  try {
    return ReadColours(bytes, request.source);
  } catch (const std::exception &error) {
    return Error{request.source, 0, std::string("unreadable: ") + error.what()};
  }
}

// Background, foreground and cursor follow the scheme's black and white, as most themes
// have them; the variant says which of the two is the darker.
std::string WriteGogh(const ColourSet &set) {
  const std::array<Rgb, kColourCount> ansi = ToAnsiOrder(set);
  const auto brightness = [](Rgb c) { return 299 * c.red + 587 * c.green + 114 * c.blue; };
  const bool dark = brightness(ansi[0]) <= brightness(ansi[7]);
  std::string text = "name: 'Exported scheme'\nauthor: ''\nvariant: '";
  text += dark ? "dark'\n\n" : "light'\n\n";
  for (int i = 0; i < kColourCount; ++i) {
    text += KeyOf(i).substr(0, 8) + ": '" + ToHex(ansi[i]) + "'\n";
    if (i == 7) text += "\n";
  }
  text += "\nbackground: '" + ToHex(ansi[0]) + "'\nforeground: '" + ToHex(ansi[7]) +
          "'\n\ncursor: '" + ToHex(ansi[7]) + "'\n";
  return text;
}

}  // namespace

const SchemeFormat kGoghFormat{
    "gogh",    "Gogh: YAML color_01 .. color_16", {".yml", ".yaml"}, LooksLikeGogh, ReadGogh,
    WriteGogh,
};

}  // namespace zoreva
