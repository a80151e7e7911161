// The host's dialog image reader, fed any bytes, as a plug-in may hand it anything: it
// refuses them with a reason, or gives a dialog that the engine opens, drives through a
// tour of keys, draws, and whose stored values load back as they were. Read by address
// (the image's own size claim), it gives what reading the claimed bytes gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/dialog_engine.h"
#include "emulator/dialog_image.h"
#include "emulator/keys.h"
#include "emulator/screen.h"
#include "fuzz/fuzz_require.h"

using namespace zoreva;

namespace {

// Moves through the list and the fields, edits, confirms, presses the hot keys the
// editor's buttons use, and ends with Esc.
const KeyCode kTour[] = {bios::kDown,      bios::kPageDown,   bios::kEnd,        bios::kUp,
                         bios::kHome,      bios::kTab,        CharacterKey('7'), CharacterKey('-'),
                         bios::kBackspace, CharacterKey('9'), bios::kEnter,      bios::kTab,
                         bios::kShiftTab,  CharacterKey('k'), FunctionKey(3),    FunctionKey(11),
                         FunctionKey(12),  bios::kEsc};

std::vector<std::int16_t> Stored(const DialogSession &session) {
  std::vector<std::int16_t> values(session.DataControlCount());
  session.StoreInto(values.data());
  return values;
}

void Run(const DialogImage &image) {
  DialogSession session(image, [](std::uint16_t, std::uint16_t) -> std::uint16_t { return 0; });
  session.Open();
  Screen screen;
  for (KeyCode key : kTour) {
    if (session.Closed()) break;
    session.HandleKey(key);
    session.Draw(screen);
    const int count = session.DataControlCount();
    REQUIRE(count == 0 ||
            (session.FocusedDataControl() >= 0 && session.FocusedDataControl() < count));
    const std::vector<std::int16_t> values = Stored(session);
    session.LoadFrom(values.data());
    REQUIRE(Stored(session) == values);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string error;
  const auto image = ParseDialogImage(data, size, &error);
  REQUIRE(image.has_value() == error.empty());
  if (image) Run(*image);

  if (size >= 4 && DialogImageClaimedSize(data) <= size) {
    const std::size_t claimed = DialogImageClaimedSize(data);
    std::string claimError;
    const auto byAddress = ReadDialogImage(data, &claimError);
    std::string parseError;
    const auto parsed = ParseDialogImage(data, claimed, &parseError);
    REQUIRE(byAddress.has_value() == (parsed.has_value() && claimed <= kLargestDialogImage));
  }
  return 0;
}
