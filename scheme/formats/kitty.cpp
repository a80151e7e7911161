// Kitty's colour settings (.conf): "color0 #rrggbb" lines, "#" comments; its other settings
// (fonts, foreground, cursor, include, ...) are not colours of the 16 and are passed over.
#include <string>

#include "scheme/formats/colour_collector.h"
#include "scheme/formats/format_list.h"
#include "scheme/formats/input_bounds.h"
#include "scheme/formats/text_lines.h"

namespace zoreva {

namespace {

bool IsSetting(std::string_view text) { return !text.empty() && text.front() != '#'; }

bool LooksLikeKitty(std::string_view bytes) {
  for (const TextLine &line : TrimmedLines(bytes)) {
    if (!IsSetting(line.text)) continue;
    const auto [key, value] = SplitAtFirstBlank(line.text);
    if (ColourKeyIndex(key) && !value.empty()) return true;
  }
  return false;
}

Result<ColourSet> ReadKitty(std::string_view bytes, const ReadRequest &request) {
  if (Status text = RefuseWideText(bytes, request.source); !text) return text.error();
  ColourCollector colours(request.source, [](int ansi) { return AnsiKeyName("color", ansi); });
  for (const TextLine &line : TrimmedLines(bytes)) {
    if (!IsSetting(line.text)) continue;
    const auto [key, value] = SplitAtFirstBlank(line.text);
    const std::optional<int> index = ColourKeyIndex(key);
    if (!index) continue;
    if (*index > 255)
      return Error{request.source, line.number,
                   std::string(key) + ": no terminal colour has index " + std::to_string(*index)};
    if (*index >= kColourCount) continue;  // the 256-colour cube, not part of the 16
    const std::optional<Rgb> colour = value.starts_with('#') ? ParseHex(value) : std::nullopt;
    if (!colour)
      return Error{request.source, line.number,
                   value.empty() ? std::string(key) + " has no value"
                                 : std::string(key) + ": \"" + std::string(value) +
                                       "\" is not a colour of the form #rrggbb"};
    if (Status added = colours.Add(*index, *colour, line.number); !added) return added.error();
  }
  return colours.FinishAnsi();
}

std::string WriteKitty(const ColourSet &set) {
  const std::array<Rgb, kColourCount> ansi = ToAnsiOrder(set);
  std::string text = "# 16 terminal colours\n";
  for (int i = 0; i < kColourCount; ++i)
    text += "color" + std::to_string(i) + " " + ToHex(ansi[i]) + "\n";
  return text;
}

}  // namespace

const SchemeFormat kKittyFormat{
    "kitty",    "kitty: color0 #rrggbb lines (.conf)", {".conf"}, LooksLikeKitty, ReadKitty,
    WriteKitty,
};

}  // namespace zoreva
