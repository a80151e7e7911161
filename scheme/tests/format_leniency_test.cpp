// What each format's own program lets a file do, and nothing more: a colour given twice is
// taken as that program takes it, JSON carries the comments and trailing commas its programs
// accept, and a scheme of only the 8 normal colours takes them for the bright ones too.
#include <gtest/gtest.h>

#include "scheme/formats.h"
#include "scheme/tests/colour_set_samples.h"

namespace zoreva {

namespace {

constexpr Rgb kReferenceRed{0xc0, 0x39, 0x2b}, kOtherRed{0xff, 0x00, 0x00};

std::string Written(std::string_view format) {
  return FindSchemeFormat(format)->write({"", ReferenceScheme(), {}});
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The text with a copy of its line that starts with `prefix` after it, `from` replaced by `to`.
std::string LineRepeated(const std::string &text, std::string_view prefix, std::string_view from,
                         std::string_view to) {
  const std::size_t start = text.find("\n" + std::string(prefix)) + 1;
  const std::size_t end = text.find('\n', start) + 1;
  return text.substr(0, end) + Replaced(text.substr(start, end - start), from, to) +
         text.substr(end);
}

std::string RegistryExport(std::string_view key, const std::string &values) {
  return "Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(key) + "]\r\n" + values;
}

std::string ConsoleValues() {
  std::string values;
  const ColourSet set = ReferenceScheme();
  for (int host = 0; host < kColourCount; ++host) {
    char line[48];
    std::snprintf(line, sizeof line, "\"ColorTable%02d\"=dword:%08x\r\n", host,
                  static_cast<unsigned>(ToPaletteEntry(set.colours[host]) & 0xFFFFFF));
    values += line;
  }
  return values;
}

std::string PuttyValues() {
  std::string values;
  const std::array<Rgb, kColourCount> ansi = ToAnsiOrder(ReferenceScheme());
  for (int ansi_index = 0; ansi_index < kColourCount; ++ansi_index) {
    const Rgb c = ansi[ansi_index];
    values += "\"Colour" + std::to_string(6 + (ansi_index % 8) * 2 + ansi_index / 8) + "\"=\"" +
              std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
              "\"\r\n";
  }
  return values;
}

Result<Scheme> Read(std::string_view format, std::string_view bytes,
                    std::vector<std::string> *notes = nullptr) {
  return FindSchemeFormat(format)->read(bytes, ReadRequest{"scheme", "", notes});
}

TEST(FormatLeniencyTest, AColourGivenTwiceIsTakenAsTheFormatsProgramTakesIt) {
  const std::string itermRed =
      "<key>Ansi 1 Color</key><dict><key>Blue Component</key><real>0</real><key>Green "
      "Component</key><real>0</real><key>Red Component</key><real>1</real></dict>";
  const struct {
    const char *format, *rule;
    std::string bytes;
    Rgb red;  // ANSI red as read
  } cases[] = {
      {"kitty", "the last line wins", Written("kitty") + "color1 #ff0000\n", kOtherRed},
      {"ghostty", "the last line wins", Written("ghostty") + "palette = 0x1=#ff0000\n", kOtherRed},
      {"xresources", "the last line of one specifier wins",
       Written("xresources") + "*.color1: #ff0000\n", kOtherRed},
      {"xresources", "specifiers that agree are one colour",
       Written("xresources") + "URxvt.color1: #c0392b\nXTerm*color1: #c0392b\n", kReferenceRed},
      {"windows-terminal", "the later member wins",
       Replaced(Written("windows-terminal"), "\"red\": \"#c0392b\"",
                "\"red\": \"#c0392b\", \"red\": \"#ff0000\""),
       kOtherRed},
      {"vscode", "the later member wins",
       Replaced(Written("vscode"), "\"terminal.ansiRed\": \"#c0392b\"",
                "\"terminal.ansiRed\": \"#c0392b\",\n\"terminal.ansiRed\": \"#ff0000\""),
       kOtherRed},
      {"itermcolors", "the later key wins",
       Replaced(Written("itermcolors"), "\t<key>Background Color</key>",
                itermRed + "\n\t<key>Background Color</key>"),
       kOtherRed},
      {"konsole", "the later group of one name wins",
       Written("konsole") + "[Color1]\nColor=255,0,0\n", kOtherRed},
      {"xfce4-terminal", "the later key wins",
       LineRepeated(Written("xfce4-terminal"), "ColorPalette=", "#c0392b", "#ff0000"), kOtherRed},
      {"gnome-terminal", "the later key wins",
       LineRepeated(Written("gnome-terminal"), "palette=", "'#c0392b'", "'#ff0000'"), kOtherRed},
      {"foot", "the later line wins", Written("foot") + "regular1=ff0000\n", kOtherRed},
      {"mintty", "the later line wins", Written("mintty") + "Red=255,0,0\n", kOtherRed},
      {"console-reg", "the later value wins",
       RegistryExport("HKEY_CURRENT_USER\\Console",
                      ConsoleValues() + "\"ColorTable04\"=dword:000000ff\r\n"),
       kOtherRed},
      {"putty", "the later value wins, also in a key named again",
       RegistryExport("HKEY_CURRENT_USER\\Software\\SimonTatham\\PuTTY\\Sessions\\A",
                      PuttyValues() +
                          "[HKEY_CURRENT_USER\\Software\\SimonTatham\\PuTTY\\Sessions\\a]\r\n"
                          "\"colour8\"=\"255,0,0\"\r\n"),
       kOtherRed},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.format) + ": " + c.rule);
    const Result<Scheme> scheme = Read(c.format, c.bytes);
    ASSERT_TRUE(scheme.ok()) << scheme.error().Text() << "\n" << c.bytes;
    EXPECT_EQ(ToHex(ToAnsiOrder(scheme->set)[1]), ToHex(c.red));
  }
}

// A whole settings file as the terminal keeps it: comments, and a comma after the last
// profile and the last scheme, which the terminal itself accepts.
TEST(FormatLeniencyTest, JsonSettingsWithCommentsAndTrailingCommasReadAndAreRecognised) {
  const std::string scheme = Replaced(Written("windows-terminal"), "\n}", ",\n}");
  const std::string settings =
      "// This file was initially generated by the terminal.\n{\n"
      "    \"defaultProfile\": \"{61c54bbd}\",\n"
      "    \"profiles\": { \"list\": [ { \"name\": \"cmd\", }, ], },\n"
      "    /* the schemes */\n"
      "    \"schemes\": [\n" +
      scheme + ",\n    ],\n}\n";
  const Result<const SchemeFormat *> detected = DetectSchemeFormat("settings.json", settings);
  ASSERT_TRUE(detected.ok()) << detected.error().Text();
  EXPECT_EQ((*detected)->name, "windows-terminal");
  const Result<Scheme> read = (*detected)->read(settings, ReadRequest{"settings.json", ""});
  ASSERT_TRUE(read.ok()) << read.error().Text();
  EXPECT_EQ(read->set, ReferenceScheme());

  const std::string editor = Replaced(Written("vscode"), "\"\n    }", "\", // last\n    },");
  const Result<const SchemeFormat *> editorFormat = DetectSchemeFormat("settings.json", editor);
  ASSERT_TRUE(editorFormat.ok()) << editorFormat.error().Text() << "\n" << editor;
  EXPECT_EQ((*editorFormat)->name, "vscode");
}

TEST(FormatLeniencyTest, OnlyTheEightNormalColoursGiveTheBrightOnesTooWithANote) {
  std::string kitty, terminal = "{\"name\": \"Eight\"", alacritty = "[colors.normal]\n";
  const std::array<Rgb, kColourCount> reference = ToAnsiOrder(ReferenceScheme());
  static constexpr const char *kNames[] = {"black", "red",    "green", "yellow",
                                           "blue",  "purple", "cyan",  "white"};
  for (int ansi = 0; ansi < 8; ++ansi) {
    const std::string hex = ToHex(reference[ansi]);
    kitty += "color" + std::to_string(ansi) + " " + hex + "\n";
    terminal += std::string(", \"") + kNames[ansi] + "\": \"" + hex + "\"";
    alacritty += std::string(ansi == 5 ? "magenta" : kNames[ansi]) + " = \"" + hex + "\"\n";
  }
  terminal += "}";
  std::array<Rgb, kColourCount> expected = reference;
  for (int ansi = 8; ansi < kColourCount; ++ansi) expected[ansi] = reference[ansi - 8];
  const struct {
    const char *format;
    std::string bytes;
  } cases[] = {{"kitty", kitty}, {"windows-terminal", terminal}, {"alacritty", alacritty}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<std::string> notes;
    const Result<Scheme> scheme = Read(c.format, c.bytes, &notes);
    ASSERT_TRUE(scheme.ok()) << scheme.error().Text();
    EXPECT_EQ(scheme->set, FromAnsiOrder(expected));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0],
              "scheme: only the 8 normal colours are given; the bright ones take the normal "
              "ones, as terminals do");
  }
  // Some bright colours but not all: the rest are named as missing.
  const Result<Scheme> partial = Read("kitty", kitty + "color9 #ff0000\n");
  ASSERT_FALSE(partial.ok());
  EXPECT_EQ(partial.error().message,
            "7 of the 16 colours are missing: color8 (bright black), color10 (bright green), "
            "color11 (bright yellow), color12 (bright blue), color13 (bright magenta), color14 "
            "(bright cyan), color15 (bright white)");
}

}  // namespace

}  // namespace zoreva
