// check and fix run in-process: the report and its exit status, the JSON of all 256 pairs,
// the threshold's range, the picture, and a fix that meets the threshold, keeps every other
// byte of a settings file and says what it could not do.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "companion/host_pairs.h"
#include "companion/settings_colours.h"
#include "companion_run.h"
#include "scheme/contrast.h"
#include "scheme/formats.h"
#include "settings/settings_file.h"

namespace zoreva {

namespace {

// A washed-out scheme in Windows Terminal's form: most of the host's pairs are too faint.
constexpr const char *kFaintScheme = R"({
  "name": "faint",
  "black": "#1c1f24", "red": "#8a3b3b", "green": "#3f6b45", "yellow": "#8c7a3a",
  "blue": "#2b3f6b", "purple": "#6b3f66", "cyan": "#3f6b6b", "white": "#8f9499",
  "brightBlack": "#5a5f66", "brightRed": "#b0605a", "brightGreen": "#6f9a70",
  "brightYellow": "#b8a860", "brightBlue": "#5a70a0", "brightPurple": "#9a6f98",
  "brightCyan": "#6f9a9a", "brightWhite": "#b4b8bd"
})";

class ContrastCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!FindSchemeFormat("windows-terminal")) GTEST_SKIP() << "windows-terminal is not built in";
    folder = TestFolder();
    scheme = (folder / "faint.json").string();
    settings = (folder / "veldra.ini").string();
    WriteBytes(scheme, kFaintScheme);
  }
  std::filesystem::path folder;
  std::string scheme, settings;
};

TEST_F(ContrastCommandTest, CheckPrintsTheTableAndTheFailingPairsWorstFirstWithStatusOne) {
  const CompanionRun run = RunInProcess({"check", scheme});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);  // plain text without a terminal
  EXPECT_NE(run.out.find("fg\\bg"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("judged pairs below 4.5, worst first:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("15 white         on  7 light grey"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dialog: frame"), std::string::npos);
  // Worst first: the ratios of the listed pairs (after the table) never fall.
  std::istringstream lines(run.out.substr(run.out.find("worst first:\n") + 13));
  double previous = 0;
  int listed = 0;
  for (std::string line; std::getline(lines, line); ++listed) {
    const double ratio = std::stod(line.substr(36, 7));
    EXPECT_GE(ratio, previous) << line;
    EXPECT_LT(ratio, 4.5) << line;
    previous = ratio;
  }
  EXPECT_EQ(listed, 12);
  const CompanionRun coloured = RunInProcess({"check", scheme}, true);
  EXPECT_NE(coloured.out.find("\x1b[38;2;180;184;189;48;2;143;148;153m"), std::string::npos);
  EXPECT_EQ(RunInProcess({"check", scheme, "--min-contrast", "1"}).status, 0);
}

TEST_F(ContrastCommandTest, CheckJsonHoldsAll256PairsInHostOrder) {
  const CompanionRun run = RunInProcess({"check", scheme, "--json", "--min-contrast", "3"});
  EXPECT_EQ(run.status, 1) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["threshold"], 3.0);
  ASSERT_EQ(report["pairs"].size(), 256u);
  const std::vector<ColourPairIndices> judged = JudgedPairs(false);
  for (int i = 0; i < 256; ++i) {
    const nlohmann::json &pair = report["pairs"][i];
    const ColourPairIndices indices{i / 16, i % 16};
    EXPECT_EQ(pair["foreground"], indices.foreground);
    EXPECT_EQ(pair["background"], indices.background);
    EXPECT_EQ(pair["judged"], std::find(judged.begin(), judged.end(), indices) != judged.end());
    EXPECT_EQ(pair["passes"], pair["wcag"].get<double>() >= 3.0);
    EXPECT_EQ(pair.size(), 6u);
  }
  // The scheme's black on its white: dark text on a light background, Lc above zero.
  EXPECT_NEAR(report["pairs"][15]["wcag"].get<double>(),
              ContrastRatio(*ParseHex("#1c1f24"), *ParseHex("#b4b8bd")), 1e-12);
  EXPECT_GT(report["pairs"][15]["apca"].get<double>(), 0);
  EXPECT_LT(report["pairs"][15 * 16]["apca"].get<double>(), 0);
}

TEST_F(ContrastCommandTest, RefusesThresholdsOutsideTheRangeOfRatios) {
  for (const char *value : {"0.5", "22", "nan", "inf", "-1", "4.5.1", "four"}) {
    SCOPED_TRACE(value);
    const CompanionRun run = RunInProcess({"check", scheme, "--min-contrast", value});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--min-contrast"), std::string::npos) << run.err;
    EXPECT_EQ(RunInProcess({"fix", scheme, "--min-contrast", value}).status, 2);
  }
  EXPECT_EQ(RunInProcess({"check"}).status, 2);  // neither a scheme nor a settings file
}

TEST_F(ContrastCommandTest, CheckAllPairsFailsOnAColourOnItselfAndDrawsThePicture) {
  const std::string picture = (folder / "report.svg").string();
  const CompanionRun run = RunInProcess({"check", scheme, "--all-pairs", "--svg", picture});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("256 judged pairs"), std::string::npos) << run.out;
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(ReadBytes(picture).c_str()));
  EXPECT_TRUE(document.child("svg"));
  EXPECT_NE(ReadBytes(picture).find("#b4b8bd"), std::string::npos);
}

TEST_F(ContrastCommandTest, ShowDrawsThePictureWithTheHostsPairsJudged) {
  const std::string picture = (folder / "colours.svg").string();
  const CompanionRun run = RunInProcess({"show", scheme, "--svg", picture});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("#b4b8bd"), std::string::npos);  // the listing still comes
  const std::string bytes = ReadBytes(picture);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(bytes.c_str()));
  EXPECT_NE(bytes.find(">12 judged pairs below 4.5<"), std::string::npos);
  EXPECT_EQ(
      RunInProcess({"show", scheme, "--svg", (folder / "no/such/folder.svg").string()}).status, 2);
}

TEST_F(ContrastCommandTest, FixWritesASchemeThatPassesAndReportsEachChange) {
  const std::string fixed = (folder / "fixed.json").string();
  const CompanionRun run = RunInProcess({"fix", scheme, "-o", fixed});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(" -> "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("dE "), std::string::npos);
  EXPECT_NE(run.out.find("Every judged pair meets 4.5."), std::string::npos) << run.out;
  EXPECT_EQ(RunInProcess({"check", fixed}).status, 0);
  // To standard output, the scheme alone goes there; the report goes to standard error.
  const CompanionRun piped = RunInProcess({"fix", scheme, "--to", "kitty"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_NE(piped.out.find("color0 "), std::string::npos) << piped.out;
  EXPECT_NE(piped.err.find("Every judged pair"), std::string::npos);
}

TEST_F(ContrastCommandTest, FixSettingsChangesOnlyTheValuesOfTheColoursItMoves) {
  WriteBytes(settings, "; my host\r\n[Ekran]\r\nTryb=3\r\n");
  ASSERT_EQ(RunInProcess({"apply", scheme, "--settings", settings}).status, 0);
  const std::string before = ReadBytes(settings);
  const CompanionRun run = RunInProcess({"fix", "--settings", settings});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string after = ReadBytes(settings);
  EXPECT_EQ(after.substr(0, 28), "; my host\r\n[Ekran]\r\nTryb=3\r\n");
  EXPECT_EQ(RunInProcess({"check", "--settings", settings}).status, 0);
  // Line for line the same, but for the Kolor values the report names.
  Result<SettingsText> was = SettingsText::Parse(before, settings);
  Result<SettingsText> now = SettingsText::Parse(after, settings);
  ASSERT_TRUE(was.ok() && now.ok());
  for (int host = 0; host < kColourCount; ++host) {
    const std::string key = ColourKey(host);
    const bool named = run.out.find(std::string(host < 10 ? " " : "") + std::to_string(host) + " " +
                                    std::string(HostColourName(host))) != std::string::npos;
    EXPECT_EQ(was->Value(kColourSection, key) != now->Value(kColourSection, key), named) << key;
  }
  const std::size_t lines = std::count(before.begin(), before.end(), '\n');
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), static_cast<long>(lines));
}

TEST_F(ContrastCommandTest, FixSaysWhatCannotBeMetAndStillWritesTheBestSet) {
  const std::string fixed = (folder / "fixed.json").string();
  const CompanionRun run = RunInProcess({"fix", scheme, "--all-pairs", "-o", fixed});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("No lightness moves bring these"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("short by 3.50:  0 black         on  0 black"), std::string::npos)
      << run.out;
  EXPECT_FALSE(ReadBytes(fixed).empty());
}

TEST_F(ContrastCommandTest, FixOfAReadOnlyFormatAsksForTheFormatToWrite) {
  const std::string base16 = (folder / "scheme.yaml").string();
  std::string text = "scheme: \"grey\"\nauthor: \"me\"\n";
  for (int i = 0; i < 16; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "base0%X: \"%02x%02x%02x\"\n", i, 0x70 + i, 0x70 + i,
                  0x70 + i);
    text += line;
  }
  WriteBytes(base16, text);
  if (!FindSchemeFormat("base16")) GTEST_SKIP() << "base16 is not built in";
  const CompanionRun run = RunInProcess({"fix", base16, "--from", "base16"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--to"), std::string::npos) << run.err;
}

}  // namespace

}  // namespace zoreva
