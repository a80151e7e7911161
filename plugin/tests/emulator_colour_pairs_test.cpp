// The host's list of colour pairs is complete: a tour of everything the emulator draws (the
// main screen, both kinds of box, and the plug-in's dialog through its keys) paints no cell
// in a foreground/background pair that the list lacks.
#include <set>
#include <utility>

#include "emulator/boxes.h"
#include "emulator/dialog_engine.h"
#include "hostfacts/drawn_pairs.h"
#include "plugin/tests/support/plugin_fixture.h"

using namespace zoreva;

namespace {

constexpr std::size_t kEditorImageSize = 809;

using PaintedPairs = std::set<std::pair<int, int>>;

void Collect(const Screen &screen, PaintedPairs &painted) {
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x)
      painted.insert({screen.At(x, y).foreground, screen.At(x, y).background});
}

class ColourPairTourTest : public PluginTest {};

TEST_F(ColourPairTourTest, EveryPairTheEmulatorPaintsIsInTheHostList) {
  PaintedPairs painted;
  for (std::uint16_t flags : {0, 0x8000}) {
    Screen screen;
    DrawDesktop(screen, {"Plug-in\nidentification", "loaded", flags, "veldra.ini", "S-F11",
                         flags ? "Not saved: the disk is full" : ""});
    Collect(screen, painted);
    for (BoxStyle style : {BoxStyle::kMessage, BoxStyle::kNotice}) {
      DrawBox(screen, style, "Caption \x05key\x01", "Text with a \x05key label\x01\nsecond line",
              "\x05"
              "Enter\x01 OK");
      Collect(screen, painted);
    }
  }

  host.LoadPlugin(true);
  const unsigned char *bytes = host.inspect->editorTemplate;
  std::string error;
  auto image = ParseDialogImage(bytes, kEditorImageSize, &error);
  ASSERT_TRUE(image) << error;
  DialogSession session(*image, [](u16, u16) -> u16 { return 0x1002; });
  const KeyCode tour[] = {bios::kDown,   bios::kEnd,        bios::kTab,      CharacterKey('7'),
                          bios::kTab,    CharacterKey('-'), bios::kTab,      bios::kTab,
                          bios::kTab,    bios::kTab,        bios::kShiftTab, bios::kShiftTab,
                          bios::kPageUp, bios::kBackspace,  bios::kShiftTab, bios::kHome};
  Screen screen;
  DrawDesktop(screen, {"", "loaded", 0x8000, "veldra.ini", "S-F11", "Not saved: veldra.ini"});
  session.Draw(screen);
  Collect(screen, painted);
  for (KeyCode key : tour) {
    session.HandleKey(key);
    session.Draw(screen);
    Collect(screen, painted);
  }

  // The tour reached the parts whose pairs only a focus change shows.
  EXPECT_TRUE(painted.count(
      {host_colours::kFocusedField.foreground, host_colours::kFocusedField.background}));
  EXPECT_TRUE(painted.count(
      {host_colours::kIdleSelection.foreground, host_colours::kIdleSelection.background}));
  for (const auto &[foreground, background] : painted)
    EXPECT_TRUE(host_colours::IsDrawnPair(foreground, background))
        << foreground << " on " << background << " is painted but not in the host's list";
}

}  // namespace
