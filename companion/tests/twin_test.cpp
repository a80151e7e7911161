// The twin of each of our schemes keeps every rule (as an independent check measures them),
// shows on the host as the result says, is named for its mode; apply --twin and twin --pair
// write it.
#include "scheme/twin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "companion_run.h"
#include "scheme/formats.h"
#include "scheme/formats/scheme_pairs.h"
#include "scheme/host_roles.h"
#include "scheme/judged_pairs.h"
#include "scheme/tests/colour_set_samples.h"
#include "twin_rule_check.h"

namespace zoreva {

namespace {

const std::filesystem::path kFixtures = ZOREVA_SCHEME_FIXTURES;

Scheme ReadFixture(const std::filesystem::path &path) {
  const std::string bytes = ReadBytes(path);
  Result<const SchemeFormat *> format = DetectSchemeFormat(path.string(), bytes);
  EXPECT_TRUE(format) << path;
  ReadRequest request;
  request.source = path.string();
  Result<Scheme> scheme = (*format)->read(bytes, request);
  EXPECT_TRUE(scheme) << scheme.error().Text();
  return *scheme;
}

std::vector<std::filesystem::path> OurSchemes() {
  std::vector<std::filesystem::path> paths;
  for (const char *folder : {"../contrast_fixtures", "../twin_fixtures"})
    for (const auto &entry : std::filesystem::directory_iterator(kFixtures / folder))
      paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The host colours that hold the scheme's background and foreground as the twin judges it.
std::pair<int, int> BackgroundAndForeground(const Scheme &scheme) {
  return {scheme.roles.background ? 1 : 0, scheme.roles.foreground ? 15 : 7};
}

TEST(TwinTest, EveryOneOfOurSchemesHasATwinThatKeepsEveryRule) {
  const std::vector<JudgedPair> judged = JudgedPairs(false);
  for (const std::filesystem::path &path : OurSchemes()) {
    SCOPED_TRACE(path.filename().string());
    const Scheme scheme = ReadFixture(path);
    const TwinResult twin = MakeTwin(scheme, judged, {});
    EXPECT_TRUE(twin.rulesKept);
    const auto [background, foreground] = BackgroundAndForeground(scheme);
    for (const std::string &broken : TwinRuleBreaks(
             PlaceSchemeRoles(scheme).set, PlaceSchemeRoles(twin.twin).set, background, foreground))
      ADD_FAILURE() << broken;
    EXPECT_EQ(PlaceSchemeRoles(twin.twin).set, twin.colours);
    EXPECT_NE(ModeOf(twin.twin), ModeOf(scheme));
    EXPECT_EQ(JudgeContrast(twin.colours, judged, kWcagRule).Failing().size(),
              twin.remaining.size());
  }
}

// Beyond our schemes: seeded random ones, with and without a background and foreground of
// their own, and the degenerate ones (one grey for everything; black and white), whose
// mirrors clamp and crowd colours together. Wherever the search finds a set, it keeps every
// rule as the independent check measures them.
TEST(TwinTest, RandomAndDegenerateSchemesHaveTwinsThatKeepEveryRule) {
  const std::vector<JudgedPair> judged = JudgedPairs(false);
  std::mt19937 random(32);
  std::vector<Scheme> schemes;
  for (int i = 0; i < 16; ++i) {
    Scheme scheme{"random", RandomColourSet(random), {}};
    if (i % 4 != 3) {
      const ColourSet roles = RandomColourSet(random);
      scheme.roles.background = roles.colours[0];
      scheme.roles.foreground = roles.colours[1];
      scheme.roles.cursor = roles.colours[2];
    }
    schemes.push_back(scheme);
  }
  Scheme grey{"grey", {}, {}};
  grey.set.colours.fill(Rgb{0x80, 0x80, 0x80});
  grey.roles.background = grey.roles.foreground = Rgb{0x80, 0x80, 0x80};
  schemes.push_back(grey);
  Scheme blackAndWhite{"black and white", {}, {}};
  for (int i = 0; i < kColourCount; ++i)
    blackAndWhite.set.colours[i] = i % 2 ? Rgb{0xff, 0xff, 0xff} : Rgb{0, 0, 0};
  schemes.push_back(blackAndWhite);
  TwinRules rules;
  rules.searchBudget = 5'000'000;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < schemes.size(); ++i) {
    SCOPED_TRACE(i);
    const Scheme &scheme = schemes[i];
    const TwinResult twin = MakeTwin(scheme, judged, rules);
    if (!twin.rulesKept) continue;
    ++kept;
    const auto [background, foreground] = BackgroundAndForeground(scheme);
    for (const std::string &broken : TwinRuleBreaks(
             PlaceSchemeRoles(scheme).set, PlaceSchemeRoles(twin.twin).set, background, foreground))
      ADD_FAILURE() << broken;
  }
  EXPECT_EQ(kept, schemes.size());  // the search finds a set for every one of them
}

// Aimed at the author's light edition, the twin of the dark one comes nearer it (in total
// ΔE over the colours the host shows) than the twin aimed at the plain mirror, and still
// meets every pair: what the bench uses to measure how far the host's pairs alone take a twin
// from an author's edition.
TEST(TwinTest, AimedAtAnAuthorsEditionTheTwinComesNearerIt) {
  const std::vector<JudgedPair> judged = JudgedPairs(false);
  const Scheme dark = ReadFixture(kFixtures / "../twin_fixtures/tidewater-dark.conf"),
               light = ReadFixture(kFixtures / "../twin_fixtures/tidewater-light.conf");
  const ColourSet author = PlaceSchemeRoles(light).set;
  TwinRules rules;
  rules.aim = author;
  const TwinResult mirrored = MakeTwin(dark, judged, {}), aimed = MakeTwin(dark, judged, rules);
  auto distance = [&](const ColourSet &set) {
    double total = 0;
    for (int i = 0; i < kColourCount; ++i)
      total += OklabDistance(set.colours[i], author.colours[i]);
    return total;
  };
  EXPECT_TRUE(aimed.rulesKept);
  EXPECT_TRUE(aimed.remaining.empty());
  EXPECT_LT(distance(aimed.colours), distance(mirrored.colours) - 0.5);
}

TEST(TwinTest, IsNamedForItsModeOnce) {
  const struct {
    const char *name;
    SchemeMode mode;
    const char *twin;
  } cases[] = {
      {"Dusk", SchemeMode::kLight, "Dusk (light)"},
      {"Dusk (light)", SchemeMode::kDark, "Dusk (dark)"},
      {"Dusk (dark)", SchemeMode::kLight, "Dusk (light)"},
      {"Night (darker)", SchemeMode::kLight, "Night (darker) (light)"},
      {"", SchemeMode::kDark, "(dark)"},
  };
  for (const auto &each : cases) EXPECT_EQ(TwinName(each.name, each.mode), each.twin);
}

// The mirror puts the background and the foreground in each other's place and gives every
// colour the APCA contrast on the twin's background that it had on the scheme's, on the other
// side of it: a dark scheme's light accents become as much darker than the light background.
TEST(TwinTest, TheMirrorSwapsTheGroundAndKeepsEachColoursContrastWithTheBackground) {
  Scheme scheme;
  scheme.set = HostDefaultColours();
  scheme.roles.background = Rgb{0x1c, 0x1b, 0x29};
  scheme.roles.foreground = Rgb{0xd8, 0xdc, 0xf0};
  const MirrorLine line = MirrorOf(scheme);
  EXPECT_EQ(ModeOf(scheme), SchemeMode::kDark);
  EXPECT_NEAR(line.Of(line.background), line.foreground, 0.01);
  EXPECT_NEAR(line.Of(line.foreground), line.background, 0.002);
  EXPECT_LT(OklabDistance(MirrorColour(*scheme.roles.background, line), *scheme.roles.foreground),
            0.02);
  EXPECT_LT(OklabDistance(MirrorColour(*scheme.roles.foreground, line), *scheme.roles.background),
            0.02);
  const Rgb twinBackground = MirrorColour(*scheme.roles.background, line);
  // Light accents, a mid grey, and a colour darker than the background (which goes past the
  // twin's background to white's side).
  for (const Rgb colour : {Rgb{0x88, 0xb2, 0xf8}, Rgb{0xf0, 0x8a, 0xa6}, Rgb{0xa4, 0xe0, 0x9e},
                           Rgb{0x80, 0x80, 0x80}, Rgb{0x0c, 0x0c, 0x10}}) {
    SCOPED_TRACE(ToHex(colour));
    const Rgb mirrored = MirrorColour(colour, line);
    const double before = ApcaContrast(colour, *scheme.roles.background),
                 after = ApcaContrast(mirrored, twinBackground);
    EXPECT_NEAR(after, -before, 2.5);  // Lc, within what 8 bits and the ground's own step allow
    EXPECT_NEAR(line.Off(ApcaLuminance(colour), line.Of(ApcaLuminance(colour))), 0, 1e-9);
  }
  EXPECT_NEAR(line.Of(1), 0, 1e-12);  // beyond the two: limited to black
}

}  // namespace

}  // namespace zoreva

namespace zoreva {

namespace {

// apply --twin writes what twin writes, as one recorded write that one undo takes back.
TEST(TwinTest, ApplyTwinWritesTheTwinAndUndoPutsBackEveryByte) {
  const std::filesystem::path folder = TestFolder();
  const std::string scheme = (folder / "orchard.conf").string(),
                    settings = (folder / "veldra.ini").string();
  WriteBytes(scheme, ReadBytes(kFixtures / "../twin_fixtures/orchard-dark.conf"));
  WriteBytes(settings, "; mine\r\n[ZorOruru]\r\nKolor0=1\r\n");
  const std::string before = ReadBytes(settings);

  const CompanionRun twin = RunInProcess({"twin", scheme, "--to", "kitty"});
  ASSERT_EQ(twin.status, 0) << twin.err;
  Result<Scheme> written = FindSchemeFormat("kitty")->read(twin.out, {});
  ASSERT_TRUE(written);

  const CompanionRun apply =
      RunInProcess({"apply", scheme, "--twin", "--roles", "--settings", settings});
  ASSERT_EQ(apply.status, 0) << apply.err;
  EXPECT_NE(apply.out.find("The light twin of"), std::string::npos) << apply.out;
  const CompanionRun shown = RunInProcess({"show", "--settings", settings, "--json"});
  for (int host = 0; host < kColourCount; ++host)
    EXPECT_NE(shown.out.find(ToHex(PlaceSchemeRoles(*written).set.colours[host])),
              std::string::npos)
        << host;
  EXPECT_NE(RunInProcess({"history", "--settings", settings})
                .out.find("apply " + scheme + " --twin --roles --settings"),
            std::string::npos);
  ASSERT_EQ(RunInProcess({"undo", "--settings", settings}).status, 0);
  EXPECT_EQ(ReadBytes(settings), before);
}

}  // namespace

}  // namespace zoreva

namespace zoreva {

namespace {

// twin --pair writes the scheme and its twin as each format's pair, one file to -o or several
// into the folder -o names, and the format's pair reader finds the two in them.
TEST(TwinTest, PairWritesTheSchemeAndItsTwinAsEachFormatsPair) {
  const std::filesystem::path folder = TestFolder();
  const std::string scheme = (folder / "orchard.conf").string();
  WriteBytes(scheme, ReadBytes(kFixtures / "../twin_fixtures/orchard-dark.conf"));
  const CompanionRun twin = RunInProcess({"twin", scheme, "--to", "kitty"});
  ASSERT_EQ(twin.status, 0) << twin.err;
  Result<Scheme> light = FindSchemeFormat("kitty")->read(twin.out, {});
  ASSERT_TRUE(light);
  const Scheme dark = ReadFixture(kFixtures / "../twin_fixtures/orchard-dark.conf");
  for (const PairFormat *format : PairFormats()) {
    SCOPED_TRACE(format->format);
    const std::filesystem::path out = folder / std::string(format->format);
    const std::vector<PairFile> expected = format->write({dark, *light});
    const std::string target = expected.size() == 1 ? out.string() : out.string() + "/";
    const CompanionRun run =
        RunInProcess({"twin", scheme, "--pair", "--to", std::string(format->format), "-o", target});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<PairFile> files;
    for (const PairFile &file : expected)
      files.push_back({file.name, ReadBytes(expected.size() == 1 ? out : out / file.name)});
    Result<SchemePair> read = format->read(files, out.string());
    ASSERT_TRUE(read) << read.error().Text();
    EXPECT_EQ(read->dark.set, dark.set);
    EXPECT_EQ(read->light.set, light->set);
    EXPECT_EQ(read->light.roles.background, light->roles.background);
  }
  const struct {
    std::vector<std::string> arguments;
    const char *says;
  } refused[] = {
      {{"twin", scheme, "--pair", "--to", "kitty"}, "name their folder with -o FOLDER"},
      {{"twin", scheme, "--pair", "--to", "alacritty"}, "foot, windows-terminal, kitty"},
  };
  for (const auto &each : refused) {
    const CompanionRun run = RunInProcess(each.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(each.says), std::string::npos) << run.err;
  }
}

}  // namespace

}  // namespace zoreva
