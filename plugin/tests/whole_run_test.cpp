// One run from load to unload through the exports only: start with saved colours, a few
// edits in the editor, stop, and exactly the 16 live colours in the settings afterwards.
#include "plugin/tests/support/plugin_fixture.h"

class WholeRunTest : public PluginTest {};

namespace {

std::string Stored(PaletteEntry entry) { return std::to_string(entry); }

}  // namespace

TEST_F(WholeRunTest, WholeRunSavesTheSixteenLiveColoursAndTouchesNoOtherSection) {
  host.SetSetting("Kolor1", Stored(0x02102030));
  host.SetSetting("Kolor3", Stored(0x02020202));
  host.SetSetting("Kolor9", Stored(0x02000000));
  host.SetSetting("Kolor0", "5", "Inny");  // another section, not the plug-in's
  host.LoadPlugin();

  std::vector<unsigned char> buffer(88);
  ASSERT_EQ(host.Start(reinterpret_cast<char *>(buffer.data())), 0);
  std::vector<PaletteEntry> expected(std::begin(kHostDefaultPalette),
                                     std::end(kHostDefaultPalette));
  expected[1] = 0x02102030;
  expected[3] = 0x02020202;
  expected[9] = 0x02000000;
  EXPECT_EQ(host.PaletteNow(), expected);

  host.dialogScript = {
      SelectColour(1),    DialogEvent(kEventOpened),
      WorkButton(kKeyF3), WorkButton(kKeyF3),  // red 0x30 -> 0x32
      SelectColour(5),    DialogEvent(kEventSelectionChanged),
      WorkButton(kKeyF5),  // host's own 0x00AA00AA, green 0 -> 1
      SelectColour(9),    DialogEvent(kEventSelectionChanged),
      TypeInto(1, 300),   WorkButton(0x5001),  // typed red, limited to 255 by OK
  };
  EXPECT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.stateFlags, 0);
  expected[1] = 0x02102032;
  expected[5] = 0x02AA01AA;
  expected[9] = 0x020000FF;
  EXPECT_EQ(host.PaletteNow(), expected);

  EXPECT_EQ(host.Start(nullptr, nullptr), 0);
  std::map<std::string, std::string> saved = {{"Inny/Kolor0", "5"}};
  for (int i = 0; i < kPaletteEntryCount; ++i)
    saved["ZorOruru/Kolor" + std::to_string(i)] = Stored(expected[i]);
  EXPECT_EQ(host.settings, saved);

  host.calls.clear();
  host.UnloadPlugin();
  EXPECT_TRUE(host.calls.empty()) << "unloading does nothing of the plug-in's own";
  EXPECT_EQ(host.settings, saved);
}
