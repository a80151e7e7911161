// How the companion finds the bytes of a scheme and where it puts what it writes: standard
// input and output as "-", the files a kitty configuration includes, and many schemes
// converted into a folder at once.
#include <gtest/gtest.h>

#include "companion/included_files.h"
#include "companion_run.h"
#include "scheme/formats.h"

namespace zoreva {

namespace {

namespace fs = std::filesystem;

std::string KittyLines(const ColourSet &set) {
  std::string text;
  const auto ansi = ToAnsiOrder(set);
  for (int i = 0; i < kColourCount; ++i)
    text += "color" + std::to_string(i) + " " + ToHex(ansi[i]) + "\n";
  return text;
}

Scheme Read(const std::string &format, const std::string &bytes) {
  const Result<Scheme> scheme = FindSchemeFormat(format)->read(bytes, ReadRequest{"written", ""});
  EXPECT_TRUE(scheme.ok()) << scheme.error().Text();
  return scheme.ok() ? *scheme : Scheme{};
}

TEST(SchemeFilesTest, DashReadsStandardInputAndWritesStandardOutput) {
  const CompanionRun run =
      RunWithInput({"convert", "-", "--to", "windows-terminal", "-o", "-"}, ReferenceKittyText());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("windows-terminal", run.out).set, ReferenceScheme());

  // The format of standard input comes from --from, or else from the content alone.
  const CompanionRun byName = RunWithInput({"show", "-", "--from", "kitty", "--json"},
                                           "## name: piped\n" + ReferenceKittyText());
  EXPECT_EQ(byName.status, 0) << byName.err;
  const CompanionRun unknown = RunWithInput({"show", "-"}, "no colours here\n");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.err.starts_with("<stdin>: the content fits none")) << unknown.err;
}

TEST(SchemeFilesTest, KittyIncludesAreReadInPlaceRelativeToTheIncludingFile) {
  const fs::path folder = TestFolder();
  ColourSet theme = ReferenceScheme();
  fs::create_directories(folder / "themes" / "parts");
  WriteBytes(folder / "themes" / "dark.conf", KittyLines(theme) + "include parts/red.conf\n");
  WriteBytes(folder / "themes" / "parts" / "red.conf", "color1 #ff0000\n");
  WriteBytes(folder / "themes" / "parts" / "a-cursor.conf", "cursor #00ff00\n");
  WriteBytes(folder / "themes" / "parts" / "b-cursor.conf", "cursor #0000ff\n");
  // Later lines win, also over what an include set; globinclude takes its matches in order.
  WriteBytes(folder / "kitty.conf",
             "include themes/dark.conf\ncolor2 #00ff00\nglobinclude themes/parts/*-cursor.conf\n");
  const CompanionRun run =
      RunInProcess({"convert", (folder / "kitty.conf").string(), "--to", "kitty", "-o", "-"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Scheme scheme = Read("kitty", run.out);
  std::array<Rgb, kColourCount> ansi = ToAnsiOrder(theme);
  ansi[1] = {0xff, 0, 0};
  ansi[2] = {0, 0xff, 0};
  EXPECT_EQ(scheme.set, FromAnsiOrder(ansi));
  EXPECT_EQ(scheme.roles.cursor, (Rgb{0, 0, 0xff}));
}

TEST(SchemeFilesTest, KittyIncludeProblemsAreNamedWithTheirFiles) {
  const fs::path folder = TestFolder();
  const std::string a = (folder / "a.conf").string(), b = (folder / "b.conf").string();
  WriteBytes(a, KittyLines(ReferenceScheme()) + "include b.conf\n");
  WriteBytes(b, "\ninclude a.conf\n");
  const CompanionRun loop = RunInProcess({"show", a});
  EXPECT_EQ(loop.status, 2);
  EXPECT_EQ(loop.err, b + ":2: an include loop: " + a + " includes " + b + " includes " + a + "\n");

  // A missing file is passed over with a note, as kitty does; the colours it would have
  // given are then missing, and the message says why.
  WriteBytes(a, "include missing.conf\n");
  const CompanionRun missing = RunInProcess({"show", a});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("note: " + a + ":1: " + (folder / "missing.conf").string()),
            std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("16 of the 16 colours are missing: color0 (black)"),
            std::string::npos);
  EXPECT_NE(missing.err.find("(an include was not read; see the notes)"), std::string::npos);
}

TEST(SchemeFilesTest, GlobPartsMatchAsKittysGlobsDo) {
  const struct {
    const char *pattern, *name;
    bool matches;
  } cases[] = {
      {"*.conf", "dark.conf", true},
      {"*.conf", ".hidden.conf", true},
      {"*.conf", "dark.conf~", false},
      {"d?rk.*", "dark.conf", true},
      {"[a-c]*", "blue", true},
      {"[!a-c]*", "blue", false},
      {"[", "[", true},
      {"*a*b", "xxaxxb", true},
      {"*a*b", "xxaxxbx", false},
      {"", "", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GlobPartMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(SchemeFilesTest, ConvertWritesManySchemesIntoAFolderEachUnderItsOwnName) {
  const fs::path folder = TestFolder();
  WriteBytes(folder / "one.conf", ReferenceKittyText());
  WriteBytes(folder / "two.json",
             FindSchemeFormat("windows-terminal")->write({"Two", ReferenceScheme(), {}}));
  WriteBytes(folder / "bad.conf", "color0 red\n");
  const std::string out = (folder / "out").string() + "/";
  const CompanionRun run =
      RunInProcess({"convert", (folder / "one.conf").string(), (folder / "two.json").string(),
                    (folder / "bad.conf").string(), "--to", "gogh", "-o", out});
  EXPECT_EQ(run.status, 2);  // one of them could not be read; the others are written
  EXPECT_EQ(run.out, "2 of 3 schemes written into " + out + "\n");
  EXPECT_NE(run.err.find("bad.conf:1: color0: \"red\" is not a colour"), std::string::npos)
      << run.err;
  EXPECT_EQ(Read("gogh", ReadBytes(folder / "out" / "one.yml")).set, ReferenceScheme());
  EXPECT_EQ(Read("gogh", ReadBytes(folder / "out" / "two.yml")).name, "Two");
  EXPECT_FALSE(fs::exists(folder / "out" / "bad.yml"));

  // Two files that would be written under one name are refused before anything is written.
  fs::create_directories(folder / "other");
  WriteBytes(folder / "other" / "one.conf", ReferenceKittyText());
  const CompanionRun clash = RunInProcess({"convert", (folder / "one.conf").string(),
                                           (folder / "other" / "one.conf").string(), "--to",
                                           "kitty", "-o", (folder / "clash").string() + "/"});
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.err.find("would both be written as"), std::string::npos) << clash.err;
  EXPECT_FALSE(fs::exists(folder / "clash"));

  const CompanionRun many = RunInProcess(
      {"convert", (folder / "one.conf").string(), (folder / "two.json").string(), "--to", "kitty"});
  EXPECT_EQ(many.status, 2);
  EXPECT_NE(many.err.find("several schemes are written into a folder: -o FOLDER/"),
            std::string::npos);
}

}  // namespace

}  // namespace zoreva
