// zoreva-scheme's subcommands run in-process: what each writes, to which stream, with
// which exit status, and that bad input changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "companion/settings_colours.h"
#include "companion_run.h"
#include "scheme/formats.h"
#include "settings/settings_file.h"

namespace zoreva {

namespace {

class CompanionTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = TestFolder();
    scheme = (folder / "reference.conf").string();
    settings = (folder / "veldra.ini").string();
    WriteBytes(scheme, ReferenceKittyText());
  }
  std::string Value(const std::string &key) {
    Result<SettingsText> text = SettingsText::Parse(ReadBytes(settings), settings);
    EXPECT_TRUE(text.ok());
    return text.ok() ? text->Value("ZorOruru", key).value_or("(missing)") : "";
  }

  std::filesystem::path folder;
  std::string scheme, settings;
};

TEST_F(CompanionTest, ApplyWritesTheColoursInHostOrderAsDecimalPaletteEntries) {
  const CompanionRun run = RunInProcess({"apply", scheme, "--settings", settings, "--create"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // 0x02BBGGRR in decimal; index 1 is the host's blue, the scheme's fifth (ANSI blue).
  const char *expected[kColourCount] = {"34738448", "46237230", "39890471", "42575127",
                                        "36387264", "44909710", "34450644", "46646205",
                                        "41117014", "48409949", "42849880", "45140296",
                                        "37506279", "47091643", "40885495", "50265853"};
  for (int host = 0; host < kColourCount; ++host)
    EXPECT_EQ(Value("Kolor" + std::to_string(host)), expected[host]) << host;
}

TEST_F(CompanionTest, ApplyAgainLeavesTheFileAsItIsAndSaysSo) {
  ASSERT_EQ(RunInProcess({"apply", scheme, "--settings", settings, "--create"}).status, 0);
  const std::string before = ReadBytes(settings);
  const CompanionRun again = RunInProcess({"apply", scheme, "--settings", settings});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("unchanged"), std::string::npos) << again.out;
  EXPECT_EQ(ReadBytes(settings), before);
}

TEST_F(CompanionTest, DryRunNamesOnlyTheKeysThatWouldChangeAndWritesNothing) {
  const std::string original = "[ZorOruru]\r\nKolor0=34738448\r\nKolor1=11141120\r\n";
  WriteBytes(settings, original);
  const CompanionRun run = RunInProcess({"apply", scheme, "--settings", settings, "--dry-run"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Kolor0 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Kolor1 (blue): 11141120 #0000aa -> 46237230 #2e86c1\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Kolor15 (white): (missing) -> 50265853 #fdfefe\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(ReadBytes(settings), original);

  const std::string absent = (folder / "absent.ini").string();
  EXPECT_EQ(RunInProcess({"apply", scheme, "--settings", absent, "--dry-run", "--create"}).status,
            0);
  EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(CompanionTest, BadInputIsRefusedWithFileAndLineAndChangesNothing) {
  const std::string original = "; mine\n[ZorOruru]\nKolor3=1\n";
  WriteBytes(settings, original);
  std::string shortScheme = ReferenceKittyText();
  shortScheme.erase(shortScheme.find("color15"));
  std::string badColour = ReferenceKittyText();
  badColour.replace(badColour.find("#27ae60"), 7, "#27ae6");
  struct Case {
    std::string name, bytes, expectedStart;
  } cases[] = {
      {"bad.conf", badColour, "bad.conf:4: "},
      {"short.conf", shortScheme, "short.conf"},
      {"unknown.xyz", "nothing to see\n", "unknown.xyz"},
  };
  for (const Case &bad : cases) {
    const std::string path = (folder / bad.name).string();
    WriteBytes(path, bad.bytes);
    const CompanionRun run = RunInProcess({"apply", path, "--settings", settings});
    EXPECT_EQ(run.status, 2) << bad.name;
    EXPECT_EQ(run.err.rfind(path.substr(0, path.size() - bad.name.size()) + bad.expectedStart, 0),
              0u)
        << run.err;
    EXPECT_EQ(run.out, "") << bad.name;
    EXPECT_EQ(ReadBytes(settings), original) << bad.name;
  }
  const CompanionRun missing =
      RunInProcess({"apply", (folder / "nowhere.conf").string(), "--settings", settings});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nowhere.conf: no such file"), std::string::npos) << missing.err;
  EXPECT_EQ(ReadBytes(settings), original);
}

TEST_F(CompanionTest, ExportGivesMissingAndUnreadableKeysTheHostDefaultAndNamesThem) {
  WriteBytes(settings, "[ZorOruru]\nKolor0=34738448\nKolor3=abc\nKolor4 = 36387264 \n");
  const CompanionRun run = RunInProcess({"export", "--settings", settings, "--to", "kitty"});
  ASSERT_EQ(run.status, 0) << run.err;
  // kitty counts in ANSI order: color0 black, color1 red (host 4), color6 cyan (host 3).
  EXPECT_NE(run.out.find("color0 #101112"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("color1 #c0392b"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("color6 #00aaaa"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("color15 #ffffff"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("warning: Kolor3 \"abc\" is not a number; it takes the host's default "
                         "colour #00aaaa (cyan)"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("warning: Kolor15 is missing"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Kolor0 "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Kolor4 "), std::string::npos) << run.err;
}

TEST_F(CompanionTest, ExportAndConvertWriteToTheFileDashOWhenGiven) {
  ASSERT_EQ(RunInProcess({"apply", scheme, "--settings", settings, "--create"}).status, 0);
  const std::string exported = (folder / "exported.conf").string();
  const CompanionRun run =
      RunInProcess({"export", "--settings", settings, "--to", "kitty", "-o", exported});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const std::string converted = (folder / "converted.conf").string();
  ASSERT_EQ(RunInProcess({"convert", scheme, "--to", "kitty", "-o", converted}).status, 0);
  EXPECT_EQ(ReadBytes(converted), ReadBytes(exported));
  EXPECT_EQ(RunInProcess({"show", "--json", exported}).out,
            RunInProcess({"show", "--json", scheme}).out);
}

// Each format's output, named as such files are named (or without an extension where the
// format has none), is recognised without --from and reads back as the scheme written.
TEST_F(CompanionTest, ConvertToEveryFormatReadsBackWithoutNamingTheFormat) {
  const std::string expected = RunInProcess({"show", "--json", scheme}).out;
  for (const SchemeFormat *format : SchemeFormats()) {
    if (!format->write) continue;
    const std::string name = std::string(format->name);
    const std::string extension =
        format->extensions.empty() ? "" : std::string(format->extensions.front());
    const std::string converted = (folder / ("converted-" + name + extension)).string();
    const CompanionRun run = RunInProcess({"convert", scheme, "--to", name, "-o", converted});
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    const CompanionRun shown = RunInProcess({"show", "--json", converted});
    ASSERT_EQ(shown.status, 0) << name << ": " << shown.err;
    const nlohmann::json got = nlohmann::json::parse(shown.out),
                         want = nlohmann::json::parse(expected);
    for (int host = 0; host < kColourCount; ++host) {
      const Rgb a = *ParseHex(got["colours"][host]["hex"].get<std::string>()),
                b = *ParseHex(want["colours"][host]["hex"].get<std::string>());
      const int step = format->name == "itermcolors" ? 1 : 0;  // it stores fractions
      EXPECT_TRUE(std::abs(a.red - b.red) <= step && std::abs(a.green - b.green) <= step &&
                  std::abs(a.blue - b.blue) <= step)
          << name << " " << host << ": " << ToHex(a) << " for " << ToHex(b);
    }
  }
}

TEST_F(CompanionTest, FormatsThatCannotBeWrittenOrDoNotExistAreRefusedByName) {
  for (const std::string format : {"no-such-format", "base16"}) {
    const CompanionRun run = RunInProcess({"convert", scheme, "--to", format});
    EXPECT_EQ(run.status, 2) << format;
    EXPECT_NE(run.err.find(format), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("kitty"), std::string::npos) << run.err;  // the list of choices
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CompanionTest, ShowListsTheColoursInHostOrderWithSwatchesOnlyWhenWanted) {
  const CompanionRun plain = RunInProcess({"show", scheme});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
  EXPECT_NE(plain.out.find(" 1  blue           #2e86c1\n"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("14  yellow         #f7dc6f\n"), std::string::npos) << plain.out;
  EXPECT_EQ(std::count(plain.out.begin(), plain.out.end(), '\n'), 16);

  const CompanionRun coloured = RunInProcess({"show", scheme}, true);
  EXPECT_NE(coloured.out.find(" 1  \x1b[48;2;46;134;193m    \x1b[0m  blue           #2e86c1\n"),
            std::string::npos)
      << coloured.out;
}

TEST_F(CompanionTest, ShowJsonGivesTheSixteenEntriesInHostOrder) {
  const CompanionRun run = RunInProcess({"show", scheme, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"colours\": ["
            "{\"index\": 0, \"name\": \"black\", \"hex\": \"#101112\"}, "
            "{\"index\": 1, \"name\": \"blue\", \"hex\": \"#2e86c1\"}, "
            "{\"index\": 2, \"name\": \"green\", \"hex\": \"#27ae60\"}, "
            "{\"index\": 3, \"name\": \"cyan\", \"hex\": \"#17a589\"}, "
            "{\"index\": 4, \"name\": \"red\", \"hex\": \"#c0392b\"}, "
            "{\"index\": 5, \"name\": \"magenta\", \"hex\": \"#8e44ad\"}, "
            "{\"index\": 6, \"name\": \"brown\", \"hex\": \"#d4ac0d\"}, "
            "{\"index\": 7, \"name\": \"light grey\", \"hex\": \"#bdc3c7\"}, "
            "{\"index\": 8, \"name\": \"dark grey\", \"hex\": \"#566573\"}, "
            "{\"index\": 9, \"name\": \"light blue\", \"hex\": \"#5dade2\"}, "
            "{\"index\": 10, \"name\": \"light green\", \"hex\": \"#58d68d\"}, "
            "{\"index\": 11, \"name\": \"light cyan\", \"hex\": \"#48c9b0\"}, "
            "{\"index\": 12, \"name\": \"light red\", \"hex\": \"#e74c3c\"}, "
            "{\"index\": 13, \"name\": \"light magenta\", \"hex\": \"#bb8fce\"}, "
            "{\"index\": 14, \"name\": \"yellow\", \"hex\": \"#f7dc6f\"}, "
            "{\"index\": 15, \"name\": \"white\", \"hex\": \"#fdfefe\"}]}\n");
}

TEST_F(CompanionTest, ShowTakesEitherASchemeOrASettingsFile) {
  ASSERT_EQ(RunInProcess({"apply", scheme, "--settings", settings, "--create"}).status, 0);
  EXPECT_EQ(RunInProcess({"show", "--settings", settings}).out, RunInProcess({"show", scheme}).out);
  EXPECT_EQ(RunInProcess({"show", scheme, "--settings", settings}).status, 2);
  EXPECT_EQ(RunInProcess({"show"}).status, 2);
  const CompanionRun absent = RunInProcess({"show", "--settings", (folder / "no.ini").string()});
  EXPECT_EQ(absent.status, 2);
  EXPECT_NE(absent.err.find("no.ini: no such file"), std::string::npos) << absent.err;
}

TEST(CompanionOptionsTest, HelpAndVersionExitZeroAndUsageErrorsExitTwo) {
  const CompanionRun help = RunInProcess({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char *command : {"apply", "export", "convert", "show"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
    const CompanionRun own = RunInProcess({command, "--help"});
    EXPECT_EQ(own.status, 0) << command;
    EXPECT_NE(own.out.find(std::string("zoreva-scheme ") + command), std::string::npos) << own.out;
  }
  EXPECT_NE(RunInProcess({"apply", "--help"}).out.find("--dry-run"), std::string::npos);

  const CompanionRun version = RunInProcess({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zoreva-scheme ", 0), 0u) << version.out;
  EXPECT_GT(version.out.size(), std::string("zoreva-scheme \n").size()) << version.out;

  for (const std::vector<std::string> &usage : std::vector<std::vector<std::string>>{
           {}, {"paint"}, {"apply", "x.conf"}, {"export", "--to", "kitty"}, {"show", "--loud"}}) {
    const CompanionRun run = RunInProcess(usage);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(usage);
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace

}  // namespace zoreva
