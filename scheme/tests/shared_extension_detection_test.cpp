// Formats that share an extension (.toml, .yml/.yaml, .json, .reg, .conf) or have none are
// told apart by content: a published file of one format is claimed by that format alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "scheme/formats.h"
#include "scheme/tests/colour_set_samples.h"

namespace zoreva {

namespace {

std::set<std::string> Claimants(std::string_view bytes) {
  std::set<std::string> names;
  for (const SchemeFormat *format : SchemeFormats())
    if (format->looksLike(bytes)) names.insert(std::string(format->name));
  return names;
}

// Each fixture folder is named after its format; its reference file is that format's alone.
TEST(SharedExtensionDetectionTest, EachReferenceFixtureIsClaimedByItsOwnFormatOnly) {
  int checked = 0;
  for (const auto &folder : std::filesystem::directory_iterator(ZOREVA_SCHEME_FIXTURES)) {
    const std::string format = folder.path().filename().string();
    for (const auto &file : std::filesystem::directory_iterator(folder.path())) {
      const std::string name = file.path().filename().string();
      if (!name.starts_with("reference") && format != "base16") continue;
      SCOPED_TRACE(file.path().string());
      const std::set<std::string> claimants = Claimants(FixtureBytes(format + "/" + name));
      if (FindSchemeFormat(format))
        EXPECT_EQ(claimants, std::set<std::string>{format});
      else
        EXPECT_TRUE(claimants.empty() || claimants == std::set<std::string>{format});
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// Small files of the formats read elsewhere, as their tools write them: none of the
// configuration formats may take them for its own.
TEST(SharedExtensionDetectionTest, ConfigurationFormatsLeaveOtherFormatsFilesAlone) {
  const std::set<std::string> others = {"itermcolors", "windows-terminal", "console-reg", "vscode",
                                        "putty"};
  const char *files[] = {
      R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Ansi 0 Color</key>
	<dict>
		<key>Blue Component</key>
		<real>0.07</real>
		<key>Color Space</key>
		<string>sRGB</string>
	</dict>
</dict>
</plist>
)",
      R"({
    "name": "Reference",
    "black": "#101112",
    "red": "#c0392b",
    "brightWhite": "#fdfefe",
    "background": "#101112"
})",
      R"({
  // the editor allows comments here
  "workbench.colorCustomizations": {
    "terminal.ansiBlack": "#101112",
    "terminal.ansiBrightWhite": "#fdfefe"
  }
})",
      "\xFF\xFE"
      "W\0i\0n\0d\0o\0w\0s\0 \0R\0e\0g\0i\0s\0t\0r\0y\0",
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Console]\r\n"
      "\"ColorTable00\"=dword:00121110\r\n\"ColorTable01\"=dword:00c1862e\r\n",
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Sessions\\Reference]\r\n"
      "\"Colour0\"=\"189,195,199\"\r\n\"Colour6\"=\"16,17,18\"\r\n",
  };
  for (const char *file : files) {
    SCOPED_TRACE(file);
    for (const std::string &claimant : Claimants(file))
      EXPECT_TRUE(others.contains(claimant)) << claimant << " claims it";
  }
}

}  // namespace

}  // namespace zoreva
