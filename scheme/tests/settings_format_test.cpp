// The host's settings file as a scheme: values read as the host reads them, and written in
// the host's own form.
#include <gtest/gtest.h>

#include "scheme/formats/format_list.h"
#include "scheme/formats/settings.h"
#include "scheme/tests/colour_set_samples.h"

namespace zoreva {

namespace {

TEST(SettingsFormatTest, SavedColoursSayKeyByKeyWhatIsReadMissingOrUnreadable) {
  const Result<SettingsText> settings = SettingsText::Parse(
      "[zororuru]\r\nkolor0 = 33554687\r\nKolor1=255\r\nKolor2=-1\r\nKolor3=2e9\r\n"
      "Kolor4=33554432\r\nKolor4=50331647\r\n[ZorOruru]\r\nKolor5=50331647\r\n",
      "veldra.ini");
  ASSERT_TRUE(settings.ok());
  const std::array<SavedColour, kColourCount> saved = ReadSavedColours(*settings);
  using State = SavedColour::State;
  EXPECT_EQ(saved[0].state, State::kRead);
  EXPECT_EQ(saved[0].entry, 0x020000FFu);
  EXPECT_EQ(saved[0].colour, (Rgb{0xFF, 0, 0}));
  EXPECT_EQ(saved[1].entry, 0x000000FFu);  // taken as stored, top byte and all
  EXPECT_EQ(saved[1].colour, (Rgb{0xFF, 0, 0}));
  EXPECT_EQ(saved[2].entry, 0xFFFFFFFFu);
  EXPECT_EQ(saved[2].colour, (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(saved[3].state, State::kUnreadable);
  EXPECT_EQ(saved[3].text, "2e9");
  EXPECT_EQ(saved[4].entry, 0x02000000u);   // the first line of a key counts
  EXPECT_EQ(saved[5].state, State::kRead);  // a second [ZorOruru] section is the same one
  for (int host = 6; host < kColourCount; ++host) EXPECT_EQ(saved[host].state, State::kMissing);
}

TEST(SettingsFormatTest, AValueWithoutTheUsualTopByteIsReadAsTheHostShowsItWithANote) {
  std::string text = "[ZorOruru]\n";
  for (int host = 0; host < kColourCount; ++host)
    text += ColourKey(host) + "=" + (host == 12 ? "255" : "33554432") + "\n";
  std::vector<std::string> notes;
  ReadRequest request;
  request.source = "veldra.ini";
  request.notes = &notes;
  const Result<Scheme> scheme = kSettingsFormat.read(text, request);
  ASSERT_TRUE(scheme.ok()) << scheme.error().Text();
  const Result<ColourSet> set = scheme->set;
  ASSERT_TRUE(set.ok()) << set.error().Text();
  EXPECT_EQ(set->colours[12], (Rgb{0xFF, 0, 0}));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0],
            "veldra.ini: Kolor12=255 has the top byte 0x00 instead of 0x02; its colour is "
            "#ff0000, as the host shows it");
}

TEST(SettingsFormatTest, WrittenFileIsTheColourSectionInTheHostsForm) {
  ColourSet set = HostDefaultColours();
  set.colours[15] = {0x01, 0x02, 0x03};
  const std::string bytes = kSettingsFormat.write({"", set, {}});
  EXPECT_TRUE(bytes.starts_with("[ZorOruru]\r\nKolor0=33554432\r\nKolor1=44695552\r\n")) << bytes;
  EXPECT_TRUE(bytes.ends_with("\r\nKolor15=33751553\r\n")) << bytes;
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 17);
}

// The values written are the very texts the host writes, so storing the colours a file
// already holds changes none of its bytes.
TEST(SettingsFormatTest, StoringTheColoursAFileHoldsChangesNoByteOfIt) {
  const std::string bytes = FixtureBytes("settings/reference.ini");
  ReadRequest request;
  request.source = "reference.ini";
  const Result<Scheme> scheme = kSettingsFormat.read(bytes, request);
  ASSERT_TRUE(scheme.ok()) << scheme.error().Text();
  const Result<ColourSet> set = scheme->set;
  ASSERT_TRUE(set.ok()) << set.error().Text();
  Result<SettingsText> settings = SettingsText::Parse(bytes, "reference.ini");
  ASSERT_TRUE(settings.ok());
  for (const SettingAssignment &assignment : ColourAssignments(*set))
    EXPECT_FALSE(settings->Set(assignment.section, assignment.key, assignment.value))
        << assignment.key;
  EXPECT_EQ(settings->Bytes(), bytes);
}

}  // namespace

}  // namespace zoreva
