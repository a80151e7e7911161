// Every fixture of every format in the table, applied to a copy of an odd settings file: the
// 16 Kolor values of the colours read, and every other byte of the file as it was.
#include <gtest/gtest.h>

#include <cstdlib>

#include "companion/settings_colours.h"
#include "companion_run.h"
#include "scheme/formats.h"
#include "settings/settings_file.h"

namespace zoreva {

namespace {

// A settings file as people leave them: a byte order mark, comments, CRLF and LF lines,
// other sections with the same key names, names in other cases, blanks around values, a
// comment after the header, the section twice with a duplicate key that is never read,
// and no final newline. {N} stands for the value of KolorN.
constexpr std::string_view kOddSettings =
    "\xEF\xBB\xBF; ustawienia hosta\r\n"
    "[Ekran]\r\n"
    "Kolor1=1\r\n"
    "\r\n"
    "[zororuru] ; moje kolory\r\n"
    "  kolor0 = {0}  \r\n"
    "KOLOR1={1}\n"
    "Pytaj=1\r\n"
    "Kolor2\t=\t{2}\r\n"
    "# Kolor3=999\r\n"
    "Kolor3={3}\r\n"
    "Kolor4={4}\r\nKolor5={5}\r\nKolor6={6}\r\nKolor7={7}\r\nKolor8={8}\r\nKolor9={9}\r\n"
    "Kolor10={10}\r\nKolor11={11}\r\nKolor12={12}\r\nKolor13={13}\r\nKolor14={14}\r\n"
    "[Inne]\r\n"
    "x = y ; z\r\n"
    "[ZorOruru]\r\n"
    "Kolor5=123\r\n"
    "Kolor15 = {15}";

std::string OddSettings(const std::array<std::string, kColourCount> &values) {
  std::string text(kOddSettings);
  for (int host = 0; host < kColourCount; ++host) {
    const std::string mark = "{" + std::to_string(host) + "}";
    text.replace(text.find(mark), mark.size(), values[host]);
  }
  return text;
}

bool WithinOneStep(Rgb a, Rgb b) {
  return std::abs(a.red - b.red) <= 1 && std::abs(a.green - b.green) <= 1 &&
         std::abs(a.blue - b.blue) <= 1;
}

std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const SchemeFormat *format : SchemeFormats()) names.emplace_back(format->name);
  return names;
}

class EveryFormatAppliesTest : public testing::TestWithParam<std::string> {};

// Every fixture that reads on its own (a file of several schemes needs --name) gives the
// colours its format reads from it, the reference ones the reference scheme (within one step
// where a format stores fractions).
TEST_P(EveryFormatAppliesTest, EveryFixtureToItsKolorValuesKeepingEveryOtherByte) {
  const SchemeFormat *format = FindSchemeFormat(GetParam());
  ASSERT_NE(format, nullptr);
  const std::filesystem::path fixtures = std::filesystem::path(ZOREVA_SCHEME_FIXTURES) / GetParam();
  const std::filesystem::path folder = TestFolder();
  const std::array<std::string, kColourCount> before = {
      "33554432", "0",  "+5", "abc", "",   "-1", "7",  "8",
      "9",        "10", "11", "12",  "13", "14", "15", "2147483647"};
  int applied = 0;
  for (const auto &entry : std::filesystem::directory_iterator(fixtures)) {
    const std::filesystem::path &fixture = entry.path();
    SCOPED_TRACE(fixture.string());
    const Result<Scheme> read = format->read(ReadBytes(fixture), ReadRequest{fixture.string(), ""});
    if (!read.ok()) continue;
    const bool reference = fixture.stem().string().starts_with("reference");
    const ColourSet expected = reference ? ReferenceScheme() : read->set;
    const std::filesystem::path settings = folder / "veldra.ini";
    WriteBytes(settings, OddSettings(before));
    const CompanionRun run = RunInProcess(
        {"apply", fixture.string(), "--from", GetParam(), "--settings", settings.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ++applied;

    const std::string bytes = ReadBytes(settings);
    Result<SettingsText> text = SettingsText::Parse(bytes, settings.string());
    ASSERT_TRUE(text.ok()) << text.error().Text();
    std::array<std::string, kColourCount> after;
    for (int host = 0; host < kColourCount; ++host) {
      after[host] = text->Value("ZorOruru", ColourKey(host)).value_or("");
      const std::optional<Rgb> colour = ColourOfValue(after[host]);
      ASSERT_TRUE(colour) << ColourKey(host) << "=" << after[host];
      EXPECT_TRUE(WithinOneStep(*colour, expected.colours[host]))
          << ColourKey(host) << ": " << ToHex(*colour) << " for " << ToHex(expected.colours[host]);
      EXPECT_EQ(ToPaletteEntry(*colour) >> 24, 0x02u) << ColourKey(host);
    }
    EXPECT_EQ(bytes, OddSettings(after));
  }
  EXPECT_GT(applied, 0) << "no fixture of " << GetParam() << " reads on its own";
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormatAppliesTest, testing::ValuesIn(FormatNames()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           std::string name = info.param;
                           for (char &c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace

}  // namespace zoreva
