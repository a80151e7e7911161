// Long random sessions against the plug-in: keys, dialog events, typed values, starts and
// stops in a seeded random order, each step checked against a model of what the user
// should see and what the settings should hold.
//
//   ZOREVA_RANDOM_SEED=<n>   replays one session (the seed is printed by every run)
//   ZOREVA_RANDOM_STEPS=<n>  key codes and dialog events per case (default 20000)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "plugin/tests/support/plugin_fixture.h"

namespace {

constexpr u16 kOpenerKey = 0x2F00;  // the previous filter turns it into Shift-F11
constexpr u16 kStateEditorOpen = 0x8000;
constexpr u16 kTableCodes[] = {kKeyF2, kKeyF3,  kKeyF4,  kKeyF5,  kKeyF6, kKeyF7,      kKeyF8,
                               kKeyF9, kKeyF10, kKeyF11, kKeyF12, 0x5001, kKeyShiftF11};
constexpr PaletteEntry kLcd[kPaletteEntryCount] = {
    0x02000000, 0x02A00000, 0x0200A000, 0x02A0A000, 0x020000A0, 0x02A000A0, 0x0200A0A0, 0x02A0A0A0,
    0x02404040, 0x02FF8080, 0x0280FF80, 0x02FFFF80, 0x028080FF, 0x02FF80FF, 0x0280FFFF, 0x02FFFFFF,
};

// The previous filter in the host's chain: it changes some keys, turns kOpenerKey into
// Shift-F11 and, when asked, hands one more key to the head of the chain from inside.
u16 PreviousFilterMapping(u16 key) {
  if (key == kOpenerKey) return kKeyShiftF11;
  if ((key & 0xFF) == 0x41) return static_cast<u16>(key ^ 0x0100);
  return key;
}

std::uint64_t EnvironmentNumber(const char *name, std::uint64_t fallback) {
  const char *text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

class RandomSession;
RandomSession *Current;

class RandomSession {
 public:
  RandomSession(TestHost &host, bool inspectionBuild, std::uint64_t seed, std::uint64_t steps)
      : host_(host),
        inspectionBuild_(inspectionBuild),
        seed_(seed),
        budget_(steps),
        random_(seed) {}

  void Run() {
    Current = this;
    host_.registeredFilter = PreviousFilter;
    for (int i = 0; i < kPaletteEntryCount; ++i)
      if (Chance(50)) host_.SetSetting(Key(i), std::to_string(static_cast<i32>(random_())));
    host_.LoadPlugin(inspectionBuild_);
    ArmPaletteFrontGuard();
    for (int i = 0; i < kPaletteEntryCount; ++i) palette_[i] = host_.palette[i];
    host_.dialogScript = {CheckInDialog([this] { RunDialogSession(); })};
    Start();
    while (done_ < budget_ && failure_.empty()) OuterStep();
    Current = nullptr;
  }

  std::string Summary() const {
    std::ostringstream text;
    text << "random session: seed " << seed_ << ", " << done_ << " steps (" << events_
         << " dialog events, " << keys_ << " key codes), " << dialogs_ << " dialogs, " << starts_
         << " starts, " << stops_ << " stops";
    return text.str();
  }
  const std::string &Failure() const { return failure_; }
  std::uint64_t StepsDone() const { return done_; }

 private:
  struct Record {
    int values[4] = {};  // index, red, green, blue
  };

  TestHost &host_;
  bool inspectionBuild_;
  std::uint64_t seed_, budget_, done_ = 0, events_ = 0, keys_ = 0, dialogs_ = 0, starts_ = 0,
                                stops_ = 0;
  std::mt19937_64 random_;
  std::string failure_;

  // The model: what the host's palette, the dialog's controls and the plug-in's record hold.
  PaletteEntry palette_[kPaletteEntryCount] = {};
  PaletteEntry startupCopy_[kPaletteEntryCount] = {};
  bool anyStartPassed_ = false;
  int controls_[4] = {};
  Record record_;
  int expectedOpenings_ = 0;
  bool nestedPending_ = false;
  u16 nestedKey_ = 0;
  int previousDepth_ = 0;

  // Counted in place: the session makes far too many calls to copy them for each check.
  std::size_t CallsTo(u16 ordinal) const {
    return static_cast<std::size_t>(
        std::count_if(host_.calls.begin(), host_.calls.end(),
                      [ordinal](const HostCall &call) { return call.ordinal == ordinal; }));
  }
  static std::string Key(int index) { return "Kolor" + std::to_string(index); }
  bool Chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
  int Between(int low, int high) {
    return low + static_cast<int>(random_() % static_cast<std::uint64_t>(high - low + 1));
  }
  u16 AnyCode() { return static_cast<u16>(random_()); }
  u16 TableCode() { return kTableCodes[random_() % std::size(kTableCodes)]; }

  void Fail(const std::string &what) {
    if (!failure_.empty()) return;
    std::ostringstream text;
    text << what << " (at step " << done_ << "; replay with ZOREVA_RANDOM_SEED=" << seed_ << ")";
    failure_ = text.str();
  }
  void Expect(bool holds, const std::string &what) {
    if (!holds) Fail(what);
  }

  static u16 __cdecl PreviousFilter(u16 key) { return Current->OnPreviousFilter(key); }

  u16 OnPreviousFilter(u16 key) {
    if (nestedPending_ && previousDepth_ == 0) {
      nestedPending_ = false;
      ++previousDepth_;
      PressAndCheck(nestedKey_, "nested key");
      --previousDepth_;
    }
    return PreviousFilterMapping(key);
  }

  // One key through the host's chain: answered as the previous filter left it, or taken
  // for Shift-F11 when no dialog is open.
  void PressAndCheck(u16 key, const char *where) {
    ++keys_;
    ++done_;
    const u16 mapped = PreviousFilterMapping(key);
    // Until a start passes, the plug-in's filter is not in the host's chain at all.
    const bool opens = anyStartPassed_ && host_.dialogDepth == 0 && mapped == kKeyShiftF11;
    if (opens) ++expectedOpenings_;
    const u16 answer = host_.PressKey(key);
    const u16 expected = opens ? kKeyTaken : mapped;
    if (answer != expected) {
      std::ostringstream text;
      text << where << " 0x" << std::hex << key << " answered 0x" << answer << ", expected 0x"
           << expected;
      Fail(text.str());
    }
  }

  PaletteEntry Compose(const Record &r) const {
    return 0x02000000u | static_cast<u32>(r.values[3]) << 16 | static_cast<u32>(r.values[2]) << 8 |
           static_cast<u32>(r.values[1]);
  }
  static int Limit(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }
  static std::int16_t Narrow(int value) { return static_cast<std::int16_t>(value); }
  bool IndexValid() const { return record_.values[0] >= 0 && record_.values[0] < 16; }
  void ShowEntry() {
    if (!IndexValid()) return;
    const PaletteEntry entry = palette_[record_.values[0]];
    for (int c = 1; c <= 3; ++c)
      record_.values[c] = static_cast<int>(entry >> (8 * (c - 1)) & 0xFF);
  }
  void FromControls() {
    for (int c = 0; c < 4; ++c) record_.values[c] = controls_[c];
  }
  void ToControls() {
    for (int c = 0; c < 4; ++c) controls_[c] = Narrow(record_.values[c]);
  }

  void OuterStep() {
    const int choice = Between(0, 99);
    if (choice < 8) {
      const int stops = Between(0, 3);
      for (int i = 0; i < stops; ++i) Stop();
      Start();
      return;
    }
    if (choice < 12)
      host_.stateFlags = Chance(50) ? static_cast<u16>(AnyCode() | kStateEditorOpen)
                                    : static_cast<u16>(AnyCode() & ~kStateEditorOpen);
    u16 key;
    const int kind = Between(0, 99);
    if (kind < 35)
      key = kKeyShiftF11;
    else if (kind < 45)
      key = kOpenerKey;
    else if (kind < 70)
      key = TableCode();
    else
      key = AnyCode();
    if (Chance(10)) {
      nestedPending_ = true;
      nestedKey_ = Chance(50) ? kKeyShiftF11 : AnyCode();
    }
    const u16 flagsBefore = host_.stateFlags;
    host_.calls.clear();
    host_.dialogRuns.clear();
    host_.deepestDialog = 0;
    expectedOpenings_ = 0;
    PressAndCheck(key, "key");
    nestedPending_ = false;
    const std::size_t runs = host_.dialogRuns.size();
    dialogs_ += runs;
    Expect(runs == static_cast<std::size_t>(expectedOpenings_),
           "dialogs opened: " + std::to_string(runs) + ", expected " +
               std::to_string(expectedOpenings_));
    Expect(host_.deepestDialog <= 1, "a second dialog opened inside the first");
    Expect(host_.stateFlags == flagsBefore, "host state flags not restored after the dialog");
    const std::size_t flagCalls = CallsTo(kOrdinalHostSetStateFlag);
    Expect(flagCalls == (flagsBefore & kStateEditorOpen ? 0 : 2 * runs),
           "state flag raised or cleared " + std::to_string(flagCalls) + " times");
    if (host_.inspect)
      Expect(*host_.inspect->editorBusy == 0, "EditorBusy left set after the dialog");
    CheckPalette("after the key");
  }

  void CheckPalette(const char *when) {
    for (int i = 0; i < kPaletteEntryCount; ++i)
      if (host_.palette[i] != palette_[i]) {
        std::ostringstream text;
        text << when << ": entry " << i << " is 0x" << std::hex << host_.palette[i]
             << ", expected 0x" << palette_[i];
        Fail(text.str());
        return;
      }
    Expect(PaletteFrontGuardIntact(), std::string(when) + ": write in front of the palette");
  }

  void Start() {
    ++starts_;
    const bool refused = Chance(10);
    host_.acceptAnswer = refused ? 1 : 0;
    host_.failingReadKeys.clear();
    if (Chance(25))
      for (int i = 0; i < kPaletteEntryCount; ++i)
        if (Chance(30)) host_.failingReadKeys.insert(Key(i));
    host_.calls.clear();
    const i32 answer = host_.Start();
    Expect(answer == (refused ? -1 : 0), "start answered " + std::to_string(answer));
    if (!refused) {
      anyStartPassed_ = true;
      for (int i = 0; i < kPaletteEntryCount; ++i) {
        startupCopy_[i] = palette_[i];
        if (host_.HasSetting(Key(i)) && !host_.failingReadKeys.count(Key(i))) {
          palette_[i] =
              static_cast<PaletteEntry>(std::strtol(host_.Setting(Key(i)).c_str(), nullptr, 10));
        }
      }
    }
    CheckPalette("after the start");
  }

  void Stop() {
    ++stops_;
    host_.failAllWrites = Chance(5);
    host_.calls.clear();
    const auto before = host_.settings;
    Expect(host_.Stop() == 0, "stop answered non-zero");
    std::vector<std::string> expected, written;
    for (int i = 0; anyStartPassed_ && i < kPaletteEntryCount; ++i)
      expected.push_back(Key(i) + "=" + std::to_string(static_cast<i32>(palette_[i])));
    for (const HostCall &call : host_.CallsTo(kOrdinalHostProfileAccess))
      if (call.args[0] == 2) written.push_back(call.text + "=" + call.formatted);
    Expect(written == expected, "the stop wrote " + std::to_string(written.size()) +
                                    " colours, expected " + std::to_string(expected.size()));
    if (host_.failAllWrites) Expect(host_.settings == before, "a failed write changed the store");
    host_.failAllWrites = false;
    CheckPalette("after the stop");
  }

  // Played by the host while the dialog is open: typed values, events and keys.
  void RunDialogSession() {
    Expect(host_.dialogDepth == 1, "dialog open inside another");
    Expect(host_.stateFlags & kStateEditorOpen, "state flag 0x8000 not raised while open");
    if (host_.inspect) Expect(*host_.inspect->editorBusy == 1, "EditorBusy clear while open");
    const auto runCalls = host_.CallsTo(kOrdinalHostRunDialog);
    const HostCall &run = runCalls.back();
    auto handler = reinterpret_cast<DialogEventFn>(run.args[3]);
    auto *pluginRecord = reinterpret_cast<const EditorRecordValues *>(run.args[2]);
    const int length = Between(0, 60);
    for (int i = 0; i < length && done_ < budget_ && failure_.empty(); ++i) {
      const int what = Between(0, 99);
      if (what < 30) {
        const int control = Between(0, 3);
        int value;
        if (control == 0)
          value = Chance(75) ? Between(0, 15) : Between(-32768, 32767);
        else
          value = Chance(50) ? Between(0, 255) : Between(-32768, 32767);
        host_.dialogControls[control] = Narrow(value);
        controls_[control] = value;
      } else if (what < 85) {
        DialogEventStep(handler, pluginRecord);
      } else {
        if (Chance(20)) {
          nestedPending_ = true;
          nestedKey_ = Chance(50) ? kKeyShiftF11 : AnyCode();
        }
        PressAndCheck(Chance(60)   ? kKeyShiftF11
                      : Chance(50) ? TableCode()
                                   : AnyCode(),
                      "key in the dialog");
        nestedPending_ = false;
      }
    }
  }

  void DialogEventStep(DialogEventFn handler, const EditorRecordValues *pluginRecord) {
    ++events_;
    ++done_;
    const int pick = Between(0, 99);
    const u16 kind = pick < 45   ? kEventCommand
                     : pick < 60 ? kEventSelectionChanged
                     : pick < 75 ? kEventOpened
                                 : AnyCode();
    const u16 code = kind == kEventCommand && Chance(75) ? TableCode() : AnyCode();
    const std::size_t callsBefore = host_.calls.size();
    const std::size_t appliesBefore = CallsTo(kOrdinalHostApplyPalette);
    int applies = 0;
    u16 expectedAnswer = kEventTaken;
    if (kind == kEventSelectionChanged || kind == kEventOpened) {
      FromControls();
      ShowEntry();
      ToControls();
    } else if (kind == kEventCommand) {
      FromControls();
      int step[4] = {};
      switch (code) {
        case kKeyF2: step[1] = -1; break;
        case kKeyF3: step[1] = +1; break;
        case kKeyF4: step[2] = -1; break;
        case kKeyF5: step[2] = +1; break;
        case kKeyF6: step[3] = -1; break;
        case kKeyF7: step[3] = +1; break;
        case kKeyF8: step[1] = step[2] = step[3] = -1; break;
        case kKeyF9: step[1] = step[2] = step[3] = +1; break;
        case kKeyF10:
          std::copy(std::begin(startupCopy_), std::end(startupCopy_), palette_);
          ShowEntry();
          ++applies;
          break;
        case kKeyF11:
          std::copy(std::begin(kLcd), std::end(kLcd), palette_);
          ShowEntry();
          ++applies;
          break;
        default: break;
      }
      for (int c = 1; c <= 3; ++c) record_.values[c] = Limit(record_.values[c] + step[c]);
      if (IndexValid()) palette_[record_.values[0]] = Compose(record_);
      ++applies;
      ToControls();
    } else {
      expectedAnswer = 0;
    }
    const u16 answer = handler(code, kind);
    std::ostringstream event;
    event << "event " << kind << " code 0x" << std::hex << code;
    Expect(answer == expectedAnswer, event.str() + ": answer " + std::to_string(answer));
    if (expectedAnswer == 0)
      Expect(host_.calls.size() == callsBefore, event.str() + " called the host");
    Expect(CallsTo(kOrdinalHostApplyPalette) - appliesBefore == static_cast<std::size_t>(applies),
           event.str() + ": palette applied a wrong number of times");
    for (int c = 0; c < 4; ++c) {
      Expect(host_.dialogControls[c] == controls_[c],
             event.str() + ": control " + std::to_string(c) + " shows " +
                 std::to_string(host_.dialogControls[c]) + ", expected " +
                 std::to_string(controls_[c]));
    }
    const std::int16_t *values = &pluginRecord->index;
    for (int c = 0; c < 4; ++c)
      Expect(values[c] == Narrow(record_.values[c]),
             event.str() + ": record field " + std::to_string(c));
    if (kind == kEventCommand) {
      for (int c = 1; c <= 3; ++c)
        Expect(values[c] >= 0 && values[c] <= 255, event.str() + ": component outside 0..255");
      if (IndexValid())
        Expect(host_.palette[values[0]] >> 24 == 0x02, event.str() + ": entry without 0x02 on top");
    }
    CheckPalette(event.str().c_str());
  }
};

class RandomSessionTest : public PluginTest {
 protected:
  void RunSession(bool inspectionBuild) {
    const std::uint64_t seed = EnvironmentNumber("ZOREVA_RANDOM_SEED", std::random_device{}());
    const std::uint64_t steps = EnvironmentNumber("ZOREVA_RANDOM_STEPS", 20000);
    RandomSession session(host, inspectionBuild, seed, steps);
    session.Run();
    std::printf("%s\n", session.Summary().c_str());
    EXPECT_EQ(session.Failure(), "");
    EXPECT_GE(session.StepsDone(), steps);
  }
};

TEST_F(RandomSessionTest, ShippedModuleKeepsEveryInvariantThroughARandomSession) {
  RunSession(false);
}

TEST_F(RandomSessionTest, EditorStateReturnsToIdleAfterEveryDialogOfARandomSession) {
  RunSession(true);
}

}  // namespace
