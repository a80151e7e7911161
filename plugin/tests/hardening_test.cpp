// The plug-in against hosts that answer what no friendly host would, and the user's saved
// colours against every way a start or stop could lose them. Every case ends with the
// guards around the host's buffers intact and no text read past the plug-in's buffers.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "plugin/tests/support/plugin_fixture.h"

using namespace zoreva;

namespace {

const char kIdentification[] =
    "Zainstalowano wtyczk\x91"
    " 'ZOREVA'.\nKonfiguracja - klawisz SHIFT-F11 po wej\x9E"
    "ciu do programu";
static_assert(sizeof kIdentification == 88);

constexpr i32 kRead = 1, kWrite = 2;

std::vector<HostCall> SettingsCalls(const TestHost &host, i32 mode) {
  std::vector<HostCall> found;
  for (const HostCall &call : host.CallsTo(kOrdinalHostProfileAccess))
    if (call.args[0] == mode) found.push_back(call);
  return found;
}

std::vector<std::string> KeysWritten(const TestHost &host) {
  std::vector<std::string> keys;
  for (const HostCall &call : SettingsCalls(host, kWrite)) keys.push_back(call.text);
  return keys;
}

std::string ColourKey(int index) { return "Kolor" + std::to_string(index); }

void StoreColours(TestHost &host, const std::string (&texts)[kPaletteEntryCount]) {
  for (int i = 0; i < kPaletteEntryCount; ++i) host.SetSetting(ColourKey(i), texts[i]);
}

const std::string kStoredColours[kPaletteEntryCount] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
};

std::vector<PaletteEntry> DefaultPalette() {
  return std::vector<PaletteEntry>(kHostDefaultPalette, kHostDefaultPalette + kPaletteEntryCount);
}

class GuardedHostTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    ArmPaletteFrontGuard();
  }
  void TearDown() override {
    EXPECT_TRUE(PaletteFrontGuardIntact()) << "a write landed in front of the host's palette";
    EXPECT_EQ(host.bufferViolations, std::vector<std::string>());
    PluginTest::TearDown();
  }
};

using HostileHostTest = GuardedHostTest;
using SavedColoursTest = GuardedHostTest;

// --- Guarded buffers ---

TEST_F(HostileHostTest, IdentificationTextFillsExactlyTheGuardedBufferOnAcceptedAndRefusedStarts) {
  for (i32 acceptAnswer : {0, 1}) {
    host.Reset();
    host.acceptAnswer = acceptAnswer;
    host.LoadPlugin();
    char *buffer = GuardedIdentificationBuffer();
    EXPECT_EQ(host.Start(buffer), acceptAnswer == 0 ? 0 : -1);
    EXPECT_EQ(std::memcmp(buffer, kIdentification, sizeof kIdentification), 0);
  }
}

// --- Palette answered as null ---

TEST_F(HostileHostTest, PaletteAnsweredNullIsNeverReadOrWrittenYetEverythingElseRuns) {
  host.paletteIsNull = true;
  host.SetSetting("Kolor3", "255");
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  EXPECT_EQ(host.CountCalls(kOrdinalHostProfileAccess), 0u) << "nothing to read the colours into";
  EXPECT_EQ(host.CountCalls(kOrdinalHostApplyPalette), 1u);
  ASSERT_NE(host.registeredFilter, nullptr);

  host.calls.clear();
  host.dialogScript = {
      DialogEvent(kEventOpened), SelectColour(3),     TypeInto(1, 7),
      TypeInto(2, 300),          TypeInto(3, -4),     DialogEvent(kEventSelectionChanged),
      WorkButton(kKeyF3),        WorkButton(kKeyF10), WorkButton(kKeyF11),
      WorkButton(kKeyF9),
  };
  EXPECT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  for (u16 answer : host.dialogRuns[0].eventAnswers) EXPECT_EQ(answer, kEventTaken);
  // F3 steps and limits the typed values; F10 and F11 have no entry to show; F9 steps again.
  const std::int16_t expected[4] = {3, 9, 255, 1};
  for (int control = 0; control < 4; ++control)
    EXPECT_EQ(host.dialogControls[control], expected[control]) << "control " << control;
  EXPECT_EQ(host.CountCalls(kOrdinalHostApplyPalette), 6u) << "F3, F10 (twice), F11 (twice), F9";
  EXPECT_EQ(host.PaletteNow(), DefaultPalette());

  host.calls.clear();
  EXPECT_EQ(host.Stop(), 0);
  EXPECT_EQ(host.CountCalls(kOrdinalHostProfileAccess), 0u);
  EXPECT_EQ(host.Setting("Kolor3"), "255");
}

// F10 and F11 leave the fields as the record holds them when there is no entry to show;
// the typed values are still limited, as after every worked button.
TEST_F(HostileHostTest, F10AndF11LimitTypedComponentsAlsoWithoutAnEntryToShow) {
  struct Case {
    const char *name;
    bool paletteIsNull;
    int selection;
    u16 command;
  };
  const Case cases[] = {
      {"F10, selection 16", false, 16, kKeyF10},
      {"F11, selection -1", false, -1, kKeyF11},
      {"F10, no palette", true, 3, kKeyF10},
      {"F11, no palette", true, 3, kKeyF11},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host.Reset();
    ArmPaletteFrontGuard();
    host.paletteIsNull = c.paletteIsNull;
    host.LoadPlugin();
    ASSERT_EQ(host.Start(), 0);
    host.dialogScript = {SelectColour(c.selection), TypeInto(1, 300), TypeInto(2, -32768),
                         TypeInto(3, 32767), WorkButton(c.command)};
    ASSERT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
    EXPECT_EQ(host.dialogControls[1], 255);
    EXPECT_EQ(host.dialogControls[2], 0);
    EXPECT_EQ(host.dialogControls[3], 255);
  }
}

// A host that had no palette at start cannot tell the plug-in which colours were its own;
// when it later answers one, the stop must not save the host's colours as the user's.
// The same after an earlier start that did load the colours: the last start decides.
TEST_F(HostileHostTest, PaletteAbsentAtStartButPresentAtStopSavesNoneOfTheHostsColours) {
  for (bool earlierStartLoaded : {false, true}) {
    SCOPED_TRACE(earlierStartLoaded ? "after a start that loaded" : "the only start");
    host.Reset();
    ArmPaletteFrontGuard();
    StoreColours(host, kStoredColours);
    host.LoadPlugin();
    if (earlierStartLoaded) {
      ASSERT_EQ(host.Start(), 0);
    }
    host.paletteIsNull = true;
    ASSERT_EQ(host.Start(), 0);
    host.paletteIsNull = false;
    host.SetPalette(kHostDefaultPalette);
    host.calls.clear();
    EXPECT_EQ(host.Stop(), 0);
    EXPECT_EQ(KeysWritten(host), std::vector<std::string>());
    for (int i = 0; i < kPaletteEntryCount; ++i)
      EXPECT_EQ(host.Setting(ColourKey(i)), kStoredColours[i]) << ColourKey(i);
  }
}

// --- Feature query, dates ---

TEST_F(HostileHostTest, FeatureQueryAnsweringEveryBitRefusesAndTouchesNothingOfTheHost) {
  host.queryFeatures = [](i32, i32) -> u32 { return 0xFFFFFFFF; };
  StoreColours(host, kStoredColours);
  host.LoadPlugin();
  char *buffer = GuardedIdentificationBuffer();
  EXPECT_EQ(host.Start(buffer), -1);
  EXPECT_EQ(std::memcmp(buffer, kIdentification, sizeof kIdentification), 0);
  EXPECT_EQ(host.CountCalls(kOrdinalHostGetPalette), 0u);
  EXPECT_EQ(host.CountCalls(kOrdinalHostSetKeyFilter), 0u);
  EXPECT_EQ(host.CountCalls(kOrdinalHostProfileAccess), 0u);
  EXPECT_EQ(host.PaletteNow(), DefaultPalette());

  host.calls.clear();
  EXPECT_EQ(host.Status(1), 0);
  const auto boxes = host.CallsTo(kOrdinalHostMessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].formatted.find("0xFFFFFFFE"), std::string::npos) << boxes[0].formatted;
}

struct DateCase {
  const char *name;
  bool pluginDateKnown;
  u32 pluginDate, hostDate;
  i32 startAnswer;
};

TEST_F(HostileHostTest, DateValuesTheHostCannotReadOrThatLieOutsideTheRangeEndDefined) {
  const DateCase cases[] = {
      {"plug-in date unreadable", false, 0, 1000, -1},
      {"plug-in date unreadable, host's own date unreadable too", false, 0, 0x7FFFFFFF, -1},
      {"plug-in date at the top of the range", true, 0xFFFFFFFF, 1000, -1},
      {"host's own date answered as no date", true, 1000, 0x7FFFFFFF, 0},
      {"both dates zero", true, 0, 0, 0},
  };
  for (const DateCase &c : cases) {
    SCOPED_TRACE(c.name);
    host.Reset();
    ArmPaletteFrontGuard();
    host.dateValues.clear();
    if (c.pluginDateKnown) host.dateValues["Jan 23 2024"] = c.pluginDate;
    host.hostDate = c.hostDate;
    host.LoadPlugin();
    EXPECT_EQ(host.Start(), c.startAnswer);
    EXPECT_EQ(host.CountCalls(kOrdinalHostGetPalette), c.startAnswer == 0 ? 1u : 0u);
    host.calls.clear();
    EXPECT_EQ(host.Status(1), 0);
    const auto boxes = host.CallsTo(kOrdinalHostMessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    if (c.startAnswer != 0) {
      // The versions message names the module twice.
      const std::string &text = boxes[0].formatted;
      const std::size_t first = text.find("zoreva.dll");
      ASSERT_NE(first, std::string::npos) << text;
      EXPECT_NE(text.find("zoreva.dll", first + 1), std::string::npos) << text;
    }
  }
}

// --- The host's reason ---

TEST_F(HostileHostTest, ReasonFillingAllItsBytesWithoutZeroIsShownCutInsideTheBuffer) {
  host.acceptAnswer = 1;
  host.acceptReason = std::string(3072, 'R');
  host.LoadPlugin();
  EXPECT_EQ(host.Start(), -1);
  EXPECT_EQ(host.Status(1), 0);
  const auto boxes = host.CallsTo(kOrdinalHostMessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].format, "%s");
  EXPECT_EQ(boxes[0].formatted, std::string(3071, 'R'));
}

TEST_F(HostileHostTest, ReasonWithPercentSignsReachesTheUserAsItStands) {
  const std::string reasons[] = {"100% %s%s%s %n %d %x%%", std::string(3071, '%'),
                                 std::string(3072, '%')};
  for (const std::string &reason : reasons) {
    host.Reset();
    host.acceptAnswer = 7;
    host.acceptReason = reason;
    host.LoadPlugin();
    EXPECT_EQ(host.Start(), -1);
    EXPECT_EQ(host.Status(1), 0);
    const auto boxes = host.CallsTo(kOrdinalHostMessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].format, "%s");
    EXPECT_EQ(boxes[0].formatted, reason.substr(0, 3071));
  }
}

// --- Settings store ---

TEST_F(HostileHostTest, SettingsStoreFailingEveryReadKeepsHostColoursAndSavesThoseAtStop) {
  host.failAllReads = true;
  StoreColours(host, kStoredColours);
  host.SetSetting("Pytaj", "1");
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  EXPECT_EQ(host.PaletteNow(), DefaultPalette());
  EXPECT_EQ(host.Stop(), 0);
  EXPECT_EQ(KeysWritten(host).size(), 16u);
  for (int i = 0; i < kPaletteEntryCount; ++i)
    EXPECT_EQ(host.Setting(ColourKey(i)), std::to_string(static_cast<i32>(kHostDefaultPalette[i])));

  // An answer that cannot be read counts as none given: the notice shows at every request.
  host.calls.clear();
  EXPECT_EQ(host.Status(0), 0);
  EXPECT_EQ(host.Status(0), 0);
  EXPECT_EQ(host.CountCalls(kOrdinalHostNoticeBox), 2u);
}

TEST_F(HostileHostTest, SettingsStoreFailingEveryWriteLeavesStoredValuesAndAsksAgain) {
  host.failAllWrites = true;
  StoreColours(host, kStoredColours);
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  host.dialogScript = {SelectColour(4), DialogEvent(kEventSelectionChanged), WorkButton(kKeyF3)};
  EXPECT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  host.calls.clear();
  EXPECT_EQ(host.Stop(), 0);
  EXPECT_EQ(KeysWritten(host).size(), 16u);
  for (int i = 0; i < kPaletteEntryCount; ++i)
    EXPECT_EQ(host.Setting(ColourKey(i)), kStoredColours[i]);

  host.noticeAnswer = 1;
  host.calls.clear();
  EXPECT_EQ(host.Status(0), 0);
  EXPECT_EQ(host.Status(0), 0);
  EXPECT_EQ(host.CountCalls(kOrdinalHostNoticeBox), 2u) << "the answer could not be kept";
}

// --- Key filter chains ---

struct ReenteringFilterState {
  int depth = 0;
  int calls = 0;
  std::vector<u16> nestedAnswers;
} Reentering;

// A previous filter that hands each key it sees to the head of the host's chain once more,
// as a key replayer would, before answering the key unchanged.
u16 __cdecl ReenteringOnceFilter(u16 key) {
  ++Reentering.calls;
  if (Reentering.depth == 0) {
    ++Reentering.depth;
    Reentering.nestedAnswers.push_back(Host().registeredFilter(key));
    --Reentering.depth;
  }
  return key;
}

TEST_F(HostileHostTest, PreviousFilterReenteringOnceOpensDialogsOnlyOneAtATime) {
  Reentering = {};
  host.registeredFilter = ReenteringOnceFilter;
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  EXPECT_EQ(host.PressKey(kKeyF2), kKeyF2);
  EXPECT_EQ(Reentering.nestedAnswers, std::vector<u16>{kKeyF2});

  Reentering = {};
  host.dialogScript = {KeyInDialog(kKeyShiftF11), WorkButton(kKeyF3)};
  EXPECT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  // The nested call opens the dialog; the outer one, after it closed, opens it again.
  ASSERT_EQ(host.dialogRuns.size(), 2u);
  EXPECT_EQ(host.deepestDialog, 1);
  for (const DialogRun &run : host.dialogRuns)
    EXPECT_EQ(run.keyAnswers, std::vector<u16>{kKeyShiftF11});
  EXPECT_EQ(host.stateFlags, 0);
  EXPECT_EQ(host.palette[0], 0x02000002u) << "two runs, one F3 each";
}

u16 __cdecl ReenteringAlwaysFilter(u16 key) { return Host().registeredFilter(key); }

// Run only as a child of the case below: a previous filter that re-enters on every call.
TEST_F(HostileHostTest, DISABLED_ChildPressesKeysThroughAnAlwaysReenteringPreviousFilter) {
  host.registeredFilter = ReenteringAlwaysFilter;
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  host.dialogScript = {WorkButton(kKeyF3)};
  host.PressKey(kKeyF2);
  host.PressKey(kKeyShiftF11);
  EXPECT_EQ(host.deepestDialog, 1);
}

// The plug-in cannot know the host's chain; a previous filter that calls the chain's head
// for every key must not run the plug-in into endless recursion.
TEST(HostileHostChildTest, PreviousFilterReenteringOnEveryCallIsSurvived) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::string report =
      Utf8(folder) + "zoreva_reentry_" + std::to_string(GetCurrentProcessId()) + ".xml";
  DeleteFileW(Utf16(report).c_str());
  std::wstring command = Utf16("\"" + ModulePathOf(nullptr) +
                               "\" --gtest_also_run_disabled_tests --gtest_output=xml:" + report +
                               " --gtest_filter=HostileHostTest.DISABLED_"
                               "ChildPressesKeysThroughAnAlwaysReenteringPreviousFilter");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A child that crashed writes no report; its exit code alone is not trusted under wine.
  std::string xml;
  if (FILE *file = _wfopen(Utf16(report).c_str(), L"rb")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) xml.append(chunk, n);
    std::fclose(file);
  }
  DeleteFileW(Utf16(report).c_str());
  std::printf("always re-entering previous filter: child exit code 0x%08lX, report %s\n", exitCode,
              xml.empty() ? "missing (the child crashed)" : "written");
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_NE(xml.find("tests=\"1\" failures=\"0\""), std::string::npos)
      << "the child did not finish its keys; the recursion overflowed the stack";
}

u16 __cdecl CountingFilter(u16 key) {
  ++Reentering.calls;
  return key;
}

// The re-entry guard counts how deep the previous filter is being followed; every call must
// give back the depth it took, or after a few keys the previous filter is never called again.
TEST_F(HostileHostTest, PreviousFilterKeepsBeingCalledForEveryKeyOfALongLoad) {
  constexpr int kKeys = 40;  // far more than the guard's depth of 8
  struct Case {
    const char *name;
    KeyFilterFn filter;
    int callsPerKey;
  };
  const Case cases[] = {{"plain previous filter", CountingFilter, 1},
                        {"previous filter re-entering once", ReenteringOnceFilter, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host.Reset();
    ArmPaletteFrontGuard();
    Reentering = {};
    host.registeredFilter = c.filter;
    host.LoadPlugin();
    ASSERT_EQ(host.Start(), 0);
    for (int i = 0; i < kKeys; ++i) {
      const u16 key = static_cast<u16>(0x1E61 + i);
      ASSERT_EQ(host.PressKey(key), key) << "key " << i;
      ASSERT_EQ(Reentering.calls, (i + 1) * c.callsPerKey) << "key " << i;
    }
  }
}

TEST_F(HostileHostTest, HostAnsweringThePluginsOwnFilterAsPreviousIsNeverCalledBack) {
  // At the first registration, seen through the test build.
  host.LoadPlugin(true);
  host.overridePreviousFilter = true;
  host.previousFilterAnswer = host.inspect->editorKeyFilter;
  ASSERT_EQ(host.Start(), 0);
  EXPECT_EQ(*host.inspect->previousKeyFilter, nullptr);
  host.dialogScript = {KeyInDialog(kKeyShiftF11)};
  EXPECT_EQ(host.PressKey(kKeyF5), kKeyF5);
  EXPECT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.deepestDialog, 1);

  // At a later registration of the shipped module, with another filter registered before.
  host.Reset();
  Reentering = {};
  host.registeredFilter = CountingFilter;
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  host.overridePreviousFilter = true;
  host.previousFilterAnswer = host.registeredFilter;
  ASSERT_EQ(host.Start(), 0);
  EXPECT_EQ(host.PressKey(kKeyF5), kKeyF5);
  EXPECT_EQ(Reentering.calls, 1) << "the earlier filter still sees each key exactly once";
  host.dialogScript = {KeyInDialog(kKeyShiftF11)};
  EXPECT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
}

// --- Starts, stops and status in any order ---

TEST_F(HostileHostTest, ManyStartsAndStopsInARowKeepOneFilterInTheChainAndOneSetOfColours) {
  Reentering = {};
  host.registeredFilter = CountingFilter;
  host.SetSetting("Kolor6", "1234");
  host.LoadPlugin();
  for (int i = 0; i < 50; ++i) {
    char *buffer = GuardedIdentificationBuffer();
    ASSERT_EQ(host.Start(buffer), 0) << "start " << i;
    ASSERT_EQ(std::memcmp(buffer, kIdentification, sizeof kIdentification), 0);
  }
  EXPECT_EQ(host.palette[6], 1234u);
  EXPECT_EQ(host.PressKey(kKeyF2), kKeyF2);
  EXPECT_EQ(Reentering.calls, 1);
  host.dialogScript = {SelectColour(6), DialogEvent(kEventSelectionChanged), WorkButton(kKeyF7)};
  EXPECT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.palette[6], 0x020104D2u) << "1234 is red 0xD2, green 0x04; F7 adds blue 1";

  for (int i = 0; i < 50; ++i) ASSERT_EQ(host.Stop(), 0) << "stop " << i;
  EXPECT_EQ(host.Setting("Kolor6"), std::to_string(0x020104D2));
  EXPECT_EQ(host.Setting("Kolor5"), std::to_string(static_cast<i32>(kHostDefaultPalette[5])))
      << "never read, never changed: the live entry all the same";

  // Refused starts between started ones leave the colours and the chain as they were.
  host.acceptAnswer = 1;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(host.Start(GuardedIdentificationBuffer()), -1);
    ASSERT_EQ(host.Stop(), 0);
  }
  EXPECT_EQ(host.palette[6], 0x020104D2u);
  EXPECT_EQ(host.Setting("Kolor6"), std::to_string(0x020104D2));
  Reentering = {};
  EXPECT_EQ(host.PressKey(kKeyF2), kKeyF2);
  EXPECT_EQ(Reentering.calls, 1);
}

TEST_F(HostileHostTest, StatusBeforeAnyStartReportsAllFeaturesMissingAndShowsTheNotice) {
  host.LoadPlugin();
  EXPECT_EQ(host.Status(1), 0);
  const auto boxes = host.CallsTo(kOrdinalHostMessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].formatted.find("0xFFFFFFFF"), std::string::npos) << boxes[0].formatted;
  EXPECT_EQ(host.Status(0), 0);
  const auto notices = host.CallsTo(kOrdinalHostNoticeBox);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, kIdentification);
  EXPECT_EQ(host.CountCalls(kOrdinalHostGetPalette), 0u);
}

TEST_F(HostileHostTest, NoHostModuleAtAllLetsEveryExportRunWithoutCallingAnything) {
  host.hostModuleLoaded = false;
  host.LoadPlugin();
  EXPECT_EQ(host.Status(1), 0);
  EXPECT_EQ(host.Status(0), 0);
  EXPECT_EQ(host.Stop(), 0);
  EXPECT_EQ(host.Start(nullptr, GuardedIdentificationBuffer()), 0) << "a stop, with a buffer";
  EXPECT_EQ(host.OptionalA(), 0);
  EXPECT_EQ(host.OptionalB(-1), 0xB669FD2Eu);
  EXPECT_TRUE(host.calls.empty());
}

// --- Nothing lost ---

struct RefusalCase {
  const char *name;
  std::function<void(TestHost &)> arrange;
};

TEST_F(SavedColoursTest, StopAfterARefusedStartWritesNothing) {
  const RefusalCase cases[] = {
      {"missing feature", [](TestHost &h) { h.queryFeatures = [](i32, i32) -> u32 { return 2; }; }},
      {"missing service", [](TestHost &h) { h.missingOrdinals = {kOrdinalHostNoticeBox}; }},
      {"host older", [](TestHost &h) { h.hostDate = 999; }},
      {"module not accepted", [](TestHost &h) { h.acceptAnswer = 1; }},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.name);
    host.Reset();
    ArmPaletteFrontGuard();
    StoreColours(host, kStoredColours);
    c.arrange(host);
    host.LoadPlugin();
    EXPECT_EQ(host.Start(), -1);
    host.palette[2] = 0x02123456;  // even a colour the host changed itself is not the user's
    EXPECT_EQ(host.Stop(), 0);
    EXPECT_EQ(host.Stop(), 0);
    EXPECT_EQ(KeysWritten(host), std::vector<std::string>());
    for (int i = 0; i < kPaletteEntryCount; ++i)
      EXPECT_EQ(host.Setting(ColourKey(i)), kStoredColours[i]);
  }
}

TEST_F(SavedColoursTest, StopWithoutAnyStartWritesNothing) {
  StoreColours(host, kStoredColours);
  host.LoadPlugin();
  host.palette[0] = 0x02ABCDEF;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(host.Stop(), 0);
  EXPECT_EQ(SettingsCalls(host, kWrite).size(), 0u);
  for (int i = 0; i < kPaletteEntryCount; ++i)
    EXPECT_EQ(host.Setting(ColourKey(i)), kStoredColours[i]);
}

TEST_F(SavedColoursTest, StopWritesEveryLiveEntryAlsoWhereTheReadFailed) {
  for (bool failedReadsStillStore : {false, true}) {
    SCOPED_TRACE(failedReadsStillStore ? "failing reads still store"
                                       : "failing reads store nothing");
    host.Reset();
    ArmPaletteFrontGuard();
    StoreColours(host, kStoredColours);
    host.failingReadKeys = {"Kolor2", "Kolor9", "Kolor15"};
    host.failedReadsStillStore = failedReadsStillStore;
    host.LoadPlugin();
    ASSERT_EQ(host.Start(), 0);
    EXPECT_EQ(host.palette[2], kHostDefaultPalette[2]);
    EXPECT_EQ(host.palette[9], kHostDefaultPalette[9]);
    EXPECT_EQ(host.palette[3], 4u);
    // The user changes entry 9 (light blue 0x00FF5555): one step of red down.
    host.dialogScript = {SelectColour(9), DialogEvent(kEventSelectionChanged), WorkButton(kKeyF2)};
    ASSERT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
    host.calls.clear();
    EXPECT_EQ(host.Stop(), 0);
    std::vector<std::string> expectedKeys;
    for (int i = 0; i < kPaletteEntryCount; ++i) expectedKeys.push_back(ColourKey(i));
    EXPECT_EQ(KeysWritten(host), expectedKeys);
    for (int kept : {2, 15})
      EXPECT_EQ(host.Setting(ColourKey(kept)),
                std::to_string(static_cast<i32>(kHostDefaultPalette[kept])));
    EXPECT_EQ(host.Setting("Kolor9"), std::to_string(0x02FF5554));
    EXPECT_EQ(host.Setting("Kolor3"), "4");
  }
}

TEST_F(SavedColoursTest, StoredValuesRoundTripExactlyThroughStopAndTheNextStart) {
  const std::string texts[kPaletteEntryCount] = {
      "-1",  "255", "44040352", "0",  "-2147483648", "2147483647", "33554432", "50331647",
      "-16", "1",   "16777215", "-2", "2130706432",  "-33554432",  "65280",    "256",
  };
  const PaletteEntry entries[kPaletteEntryCount] = {
      0xFFFFFFFF, 0x000000FF, 0x02A000A0, 0x00000000, 0x80000000, 0x7FFFFFFF,
      0x02000000, 0x02FFFFFF, 0xFFFFFFF0, 0x00000001, 0x00FFFFFF, 0xFFFFFFFE,
      0x7F000000, 0xFE000000, 0x0000FF00, 0x00000100,
  };
  StoreColours(host, texts);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("module load " + std::to_string(round));
    host.LoadPlugin();
    ASSERT_EQ(host.Start(), 0);
    EXPECT_EQ(host.PaletteNow(), std::vector<PaletteEntry>(entries, entries + kPaletteEntryCount));
    EXPECT_EQ(host.Stop(), 0);
    for (int i = 0; i < kPaletteEntryCount; ++i) EXPECT_EQ(host.Setting(ColourKey(i)), texts[i]);
    host.UnloadPlugin();
    host.SetPalette(kHostDefaultPalette);  // the host's own colours before the next start
  }
}

TEST_F(SavedColoursTest, AnEditedColourIsTheOneTheNextModuleStartsWith) {
  host.SetSetting("Kolor5", "-1");
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  host.dialogScript = {SelectColour(5), DialogEvent(kEventSelectionChanged), WorkButton(kKeyF4)};
  ASSERT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken);
  EXPECT_EQ(host.palette[5], 0x02FFFEFFu);
  ASSERT_EQ(host.Stop(), 0);
  host.UnloadPlugin();
  host.SetPalette(kHostDefaultPalette);
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  EXPECT_EQ(host.palette[5], 0x02FFFEFFu);
}

}  // namespace
