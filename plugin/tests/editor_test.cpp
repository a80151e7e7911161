// The palette editor: the Shift-F11 key filter and the dialog's event handler, driven
// through scripted dialog runs of the test host.
#include <map>
#include <stdexcept>

#include "plugin/tests/support/plugin_fixture.h"

namespace {

constexpr u16 kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00, kF6 = 0x4000, kF7 = 0x4100,
              kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400, kF11 = 0x8500, kF12 = 0x8600,
              kShiftF11 = 0x8700;
constexpr u16 kOkButton = 0x5001;
constexpr u16 kKeyTakenAnswer = 0xFFFF;
constexpr u16 kEventTakenAnswer = 0x1002;
constexpr u16 kStateEditorOpen = 0x8000;

const PaletteEntry kLcdColours[16] = {
    0x02000000, 0x02A00000, 0x0200A000, 0x02A0A000, 0x020000A0, 0x02A000A0, 0x0200A0A0, 0x02A0A0A0,
    0x02404040, 0x02FF8080, 0x0280FF80, 0x02FFFF80, 0x028080FF, 0x02FF80FF, 0x0280FFFF, 0x02FFFFFF,
};

// A key filter the host had registered before the plug-in: records what it sees and
// turns keys into others as told.
std::vector<u16> KeysSeenByPreviousFilter;
std::map<u16, u16> PreviousFilterTurns;
u16 __cdecl RecordingPreviousFilter(u16 key) {
  KeysSeenByPreviousFilter.push_back(key);
  auto turned = PreviousFilterTurns.find(key);
  return turned == PreviousFilterTurns.end() ? key : turned->second;
}

// Answers a 32-bit value whose low 16 bits are Shift-F11.
u32 __cdecl WidePreviousFilter(u32) { return 0xABCD8700u; }

std::vector<u16> Ordinals(const std::vector<HostCall> &calls) {
  std::vector<u16> ordinals;
  for (const HostCall &call : calls) ordinals.push_back(call.ordinal);
  return ordinals;
}

std::vector<std::intptr_t> Args(std::initializer_list<std::intptr_t> args) { return args; }
std::intptr_t Address(const void *pointer) { return reinterpret_cast<std::intptr_t>(pointer); }

std::vector<std::int16_t> Fields() {
  const std::int16_t *controls = Host().dialogControls;
  return {controls[0], controls[1], controls[2], controls[3]};
}

class EditorTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    KeysSeenByPreviousFilter.clear();
    PreviousFilterTurns.clear();
  }

  void StartPlugin(bool inspectionBuild = false) {
    host.LoadPlugin(inspectionBuild);
    ASSERT_EQ(host.Start(), 0);
    host.calls.clear();
  }

  // Opens the editor with Shift-F11 and plays `script` while it is open.
  u16 RunEditor(std::vector<DialogStep> script) {
    host.dialogScript = std::move(script);
    return host.PressKey(kShiftF11);
  }

  // The steps that play `event` and keep the host calls it made in `seen`.
  std::vector<DialogStep> Watched(DialogStep event, std::vector<HostCall> *seen) {
    return {CheckInDialog([this] { host.calls.clear(); }), event,
            CheckInDialog([this, seen] { *seen = host.calls; })};
  }

  // Keys pressed while the dialog is open, from the outer dialog only: a wrongly opened
  // second dialog plays the same script and must not open a third.
  DialogStep KeysFromTheOuterDialog(std::vector<u16> keys, std::vector<u16> *answers) {
    return CheckInDialog([this, keys, answers] {
      if (host.dialogDepth > 1) return;
      for (u16 key : keys) answers->push_back(host.PressKey(key));
    });
  }

  // The one dialog the case opened; a case that opened none or several fails here.
  const DialogRun &OnlyRun() const {
    if (host.dialogRuns.size() != 1)
      throw std::runtime_error(std::to_string(host.dialogRuns.size()) + " dialogs were opened");
    return host.dialogRuns[0];
  }

  // The record address the host was handed with the dialog.
  std::intptr_t RecordAddress() const {
    return host.dialogRuns.empty() ? 0 : Address(host.dialogRuns[0].record);
  }

  void ExpectFinishedWithTransferAndDialogFlag(const std::vector<HostCall> &calls,
                                               std::intptr_t record) {
    ASSERT_GE(calls.size(), 2u);
    const HostCall &transfer = calls[calls.size() - 2], &flag = calls.back();
    EXPECT_EQ(transfer.ordinal, kOrdinalHostTransferDialogData);
    EXPECT_EQ(transfer.args, Args({record, 0}));
    EXPECT_EQ(flag.ordinal, kOrdinalHostSetDialogFlag);
    EXPECT_EQ(flag.args, Args({0, 0x8000, 1}));
  }
};

// --- The key filter ---

TEST_F(EditorTest, ShiftF11OpensOneDialogWithImageModeRecordAndHandlerAndTakesTheKey) {
  StartPlugin(true);
  ASSERT_EQ(*host.inspect->previousKeyFilter, nullptr);
  i32 busyWhileOpen = -1;
  const u16 answer = RunEditor({CheckInDialog([&] { busyWhileOpen = *host.inspect->editorBusy; })});

  EXPECT_EQ(answer, kKeyTakenAnswer);
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  const std::vector<HostCall> runs = host.CallsTo(kOrdinalHostRunDialog);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args,
            Args({Address(host.inspect->editorTemplate), 1, Address(host.inspect->editorRecord),
                  Address(reinterpret_cast<void *>(host.inspect->editorEventHandler)), 0}));
  EXPECT_EQ(Ordinals(host.calls),
            (std::vector<u16>{kOrdinalHostGetStateFlags, kOrdinalHostSetStateFlag,
                              kOrdinalHostRunDialog, kOrdinalHostSetStateFlag}));
  const std::vector<HostCall> flagChanges = host.CallsTo(kOrdinalHostSetStateFlag);
  ASSERT_EQ(flagChanges.size(), 2u);
  EXPECT_EQ(flagChanges[0].args, Args({0x8000, 1}));
  EXPECT_EQ(flagChanges[1].args, Args({0x8000, 0}));
  EXPECT_EQ(OnlyRun().stateFlagsWhileOpen & kStateEditorOpen, kStateEditorOpen);
  EXPECT_EQ(host.stateFlags, 0);
  EXPECT_EQ(busyWhileOpen, 1);
  EXPECT_EQ(*host.inspect->editorBusy, 0);
}

TEST_F(EditorTest, EveryOtherKeyPassesUnchangedWithoutAnyHostCall) {
  StartPlugin();
  for (u16 key :
       {kF2, kF11, kF12, u16{0x0000}, u16{0x0087}, u16{0x8701}, u16{0x1E61}, u16{0xFFFF}}) {
    EXPECT_EQ(host.PressKey(key), key) << std::hex << key;
  }
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.dialogRuns.empty());
}

TEST_F(EditorTest, PreviousFilterThatTurnsAnotherKeyIntoShiftF11OpensTheEditor) {
  host.registeredFilter = RecordingPreviousFilter;  // the host answers it at registration
  PreviousFilterTurns = {{kF5, kShiftF11}};
  StartPlugin();
  EXPECT_EQ(host.PressKey(kF5), kKeyTakenAnswer);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(KeysSeenByPreviousFilter, std::vector<u16>{kF5});

  host.calls.clear();
  EXPECT_EQ(host.PressKey(kF2), kF2);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(host.dialogRuns.size(), 1u);
}

TEST_F(EditorTest, PreviousFilterThatTurnsShiftF11IntoAnotherCodeKeepsTheEditorClosed) {
  host.overridePreviousFilter = true;
  host.previousFilterAnswer = RecordingPreviousFilter;
  StartPlugin();
  for (u16 turnedInto : {u16{0x1234}, kF12, kKeyTakenAnswer}) {
    PreviousFilterTurns = {{kShiftF11, turnedInto}};
    EXPECT_EQ(host.PressKey(kShiftF11), turnedInto);
  }
  EXPECT_EQ(KeysSeenByPreviousFilter, (std::vector<u16>{kShiftF11, kShiftF11, kShiftF11}));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.dialogRuns.empty());
}

TEST_F(EditorTest, PreviousFilterAnswerCountsOnlyByItsLow16Bits) {
  host.overridePreviousFilter = true;
  host.previousFilterAnswer =
      reinterpret_cast<KeyFilterFn>(reinterpret_cast<void (*)()>(WidePreviousFilter));
  StartPlugin();
  EXPECT_EQ(host.PressKey(kF2), kKeyTakenAnswer);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
}

TEST_F(EditorTest, FilterAndHandlerReadOnlyTheLow16BitsOfTheirArguments) {
  StartPlugin(true);
  using WideKeyFilter = u16(__cdecl *)(u32);
  using WideEventHandler = u16(__cdecl *)(u32, u32);
  auto handler = reinterpret_cast<WideEventHandler>(
      reinterpret_cast<void (*)()>(host.inspect->editorEventHandler));
  auto filter =
      reinterpret_cast<WideKeyFilter>(reinterpret_cast<void (*)()>(host.inspect->editorKeyFilter));
  u16 handlerAnswer = 0;
  host.dialogScript = {
      SelectColour(2), TypeInto(1, 10), TypeInto(2, 20), TypeInto(3, 30),
      CheckInDialog([&] { handlerAnswer = handler(0x77770000u | kF3, 0x00010001u); })};
  EXPECT_EQ(filter(0xABCD0000u | kShiftF11), kKeyTakenAnswer);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(handlerAnswer, kEventTakenAnswer);
  EXPECT_EQ(host.palette[2], 0x021E140Bu);
}

TEST_F(EditorTest, ShiftF11WhileTheDialogIsOpenPassesOnWithoutASecondDialog) {
  StartPlugin();
  std::vector<u16> answersInside;
  RunEditor({KeysFromTheOuterDialog({kShiftF11, kF2}, &answersInside)});
  EXPECT_EQ(answersInside, (std::vector<u16>{kShiftF11, kF2}));
  EXPECT_EQ(host.deepestDialog, 1);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
  // The keys inside made no host call of their own.
  EXPECT_EQ(Ordinals(host.calls),
            (std::vector<u16>{kOrdinalHostGetStateFlags, kOrdinalHostSetStateFlag,
                              kOrdinalHostRunDialog, kOrdinalHostSetStateFlag}));
}

TEST_F(EditorTest, KeysInsideTheOpenDialogStillPassThroughThePreviousFilter) {
  host.registeredFilter = RecordingPreviousFilter;
  PreviousFilterTurns = {{kF5, kShiftF11}};
  StartPlugin();
  std::vector<u16> answersInside;
  RunEditor({KeysFromTheOuterDialog({kF5}, &answersInside)});
  EXPECT_EQ(answersInside, std::vector<u16>{kShiftF11});
  EXPECT_EQ(host.deepestDialog, 1);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(KeysSeenByPreviousFilter, (std::vector<u16>{kShiftF11, kF5}));
}

TEST_F(EditorTest, StateFlagAlreadySetIsNeitherRaisedNorCleared) {
  host.stateFlags = 0x8001;
  StartPlugin(true);
  EXPECT_EQ(RunEditor({}), kKeyTakenAnswer);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.CountCalls(kOrdinalHostSetStateFlag), 0u);
  EXPECT_EQ(host.stateFlags, 0x8001);
  EXPECT_EQ(*host.inspect->editorBusy, 0);
}

TEST_F(EditorTest, OtherStateFlagsDoNotCountAsTheEditorFlag) {
  host.stateFlags = 0x7FFF;
  StartPlugin();
  RunEditor({});
  const std::vector<HostCall> flagChanges = host.CallsTo(kOrdinalHostSetStateFlag);
  ASSERT_EQ(flagChanges.size(), 2u);
  EXPECT_EQ(flagChanges[0].args, Args({0x8000, 1}));
  EXPECT_EQ(flagChanges[1].args, Args({0x8000, 0}));
  EXPECT_EQ(OnlyRun().stateFlagsWhileOpen, 0xFFFF);
  EXPECT_EQ(host.stateFlags, 0x7FFF);
}

// --- Event 1: one button on a typed selection and fields ---

struct CommandCase {
  const char *name;
  int index, red, green, blue;  // as the user left the dialog's controls
  u16 code;
  int shownRed, shownGreen, shownBlue;
  PaletteEntry stored;
};

const CommandCase kCommandCases[] = {
    {"F2KeepsRedZeroAtZero", 0, 0, 5, 6, kF2, 0, 5, 6, 0x02060500},
    {"F2LowersRed", 1, 10, 5, 6, kF2, 9, 5, 6, 0x02060509},
    {"F3RaisesRed", 2, 10, 5, 6, kF3, 11, 5, 6, 0x0206050B},
    {"F3KeepsRed255At255", 3, 255, 5, 6, kF3, 255, 5, 6, 0x020605FF},
    {"F4LowersGreen", 4, 10, 5, 6, kF4, 10, 4, 6, 0x0206040A},
    {"F4KeepsGreenZeroAtZero", 5, 10, 0, 6, kF4, 10, 0, 6, 0x0206000A},
    {"F5RaisesGreen", 6, 10, 5, 6, kF5, 10, 6, 6, 0x0206060A},
    {"F5KeepsGreen255At255", 7, 10, 255, 6, kF5, 10, 255, 6, 0x0206FF0A},
    {"F6LowersBlue", 8, 10, 5, 6, kF6, 10, 5, 5, 0x0205050A},
    {"F6KeepsBlueZeroAtZero", 9, 10, 5, 0, kF6, 10, 5, 0, 0x0200050A},
    {"F7RaisesBlue", 10, 10, 5, 6, kF7, 10, 5, 7, 0x0207050A},
    {"F7KeepsBlue255At255", 11, 10, 5, 255, kF7, 10, 5, 255, 0x02FF050A},
    {"F8LowersAllThreeButNotBelowZero", 12, 0, 10, 255, kF8, 0, 9, 254, 0x02FE0900},
    {"F9RaisesAllThreeButNotAbove255", 13, 255, 0, 7, kF9, 255, 1, 8, 0x020801FF},
    {"OkButtonTakesTyped300As255", 14, 300, 5, 6, kOkButton, 255, 5, 6, 0x020605FF},
    {"OkButtonTakesTypedMinus5AsZero", 15, -5, 5, 6, kOkButton, 0, 5, 6, 0x02060500},
    {"OkButtonStores160_0_160As02A000A0", 5, 160, 0, 160, kOkButton, 160, 0, 160, 0x02A000A0},
    {"UnlistedCodeOnlyLimitsTypedValues", 1, 10, 300, -7, kF12, 10, 255, 0, 0x0200FF0A},
    {"F3OnTyped300Gives255", 2, 300, 5, 6, kF3, 255, 5, 6, 0x020605FF},
    {"F2OnLowestValueGivesZeroWithoutWrapping", 3, -32768, 5, 6, kF2, 0, 5, 6, 0x02060500},
    {"F9OnHighestValueGives255WithoutWrapping", 4, 32767, 32767, 32767, kF9, 255, 255, 255,
     0x02FFFFFF},
};

void PrintTo(const CommandCase &c, std::ostream *out) { *out << c.name; }

class EditorCommandTest : public EditorTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(EditorCommandTest, StoresTheLimitedComponentsInTheSelectedEntryAndAppliesThem) {
  const CommandCase &c = GetParam();
  StartPlugin();
  RunEditor({SelectColour(c.index), TypeInto(1, c.red), TypeInto(2, c.green), TypeInto(3, c.blue),
             WorkButton(c.code)});
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(OnlyRun().eventAnswers, std::vector<u16>{kEventTakenAnswer});

  std::vector<PaletteEntry> expected(kHostDefaultPalette, kHostDefaultPalette + 16);
  expected[c.index] = c.stored;
  EXPECT_EQ(host.PaletteNow(), expected);
  EXPECT_EQ(Fields(),
            (std::vector<std::int16_t>{
                static_cast<std::int16_t>(c.index), static_cast<std::int16_t>(c.shownRed),
                static_cast<std::int16_t>(c.shownGreen), static_cast<std::int16_t>(c.shownBlue)}));
  const std::vector<HostCall> applied = host.CallsTo(kOrdinalHostApplyPalette);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].palette, expected);  // the change was in place when it took effect
}

INSTANTIATE_TEST_SUITE_P(Codes, EditorCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase> &info) {
                           return std::string(info.param.name);
                         });

// --- Event 1: order of the work ---

TEST_F(EditorTest, CommandEventTakesTheFieldsWritesAppliesThenShowsTheRecord) {
  StartPlugin();
  std::vector<HostCall> onF2, onF11, onOk;
  std::vector<DialogStep> script = {SelectColour(4), TypeInto(1, 1), TypeInto(2, 2),
                                    TypeInto(3, 3)};
  for (auto [code, seen] :
       {std::pair{kF2, &onF2}, std::pair{kF11, &onF11}, std::pair{kOkButton, &onOk}})
    for (const DialogStep &step : Watched(WorkButton(code), seen)) script.push_back(step);
  RunEditor(script);
  const std::intptr_t record = RecordAddress();
  constexpr u16 kTransfer = kOrdinalHostTransferDialogData, kApply = kOrdinalHostApplyPalette,
                kFlag = kOrdinalHostSetDialogFlag;

  ASSERT_EQ(Ordinals(onF2), (std::vector<u16>{kTransfer, kApply, kTransfer, kFlag}));
  ASSERT_EQ(Ordinals(onF11), (std::vector<u16>{kTransfer, kApply, kApply, kTransfer, kFlag}));
  ASSERT_EQ(Ordinals(onOk), (std::vector<u16>{kTransfer, kApply, kTransfer, kFlag}));
  for (const std::vector<HostCall> *seen : {&onF2, &onF11, &onOk}) {
    EXPECT_EQ(seen->front().args, Args({record, 1}));
    ExpectFinishedWithTransferAndDialogFlag(*seen, record);
  }
  EXPECT_EQ(onF2[1].palette[4], 0x02030200u);
  EXPECT_EQ(onF11[1].palette, std::vector<PaletteEntry>(kLcdColours, kLcdColours + 16));
  EXPECT_EQ(onF11[2].palette[4], 0x020000A0u);
  EXPECT_EQ(onF2[2].record.red, 0);
  EXPECT_EQ(onF11[3].record.red, 160);
}

TEST_F(EditorTest, EveryTakenEventEndsWithTheRecordShownAndTheDialogFlag) {
  StartPlugin();
  struct Taken {
    u16 kind, code;
  };
  const Taken events[] = {{1, kF2}, {1, kF3}, {1, kF4},    {1, kF5},  {1, kF6},      {1, kF7},
                          {1, kF8}, {1, kF9}, {1, kF10},   {1, kF11}, {1, kF12},     {1, kOkButton},
                          {1, 0},   {4, 0},   {0xFFFE, 0}, {4, kF3},  {0xFFFE, kF10}};
  std::vector<std::vector<HostCall>> seen(std::size(events));
  std::vector<DialogStep> script = {SelectColour(7)};
  for (std::size_t i = 0; i < std::size(events); ++i)
    for (const DialogStep &step : Watched(DialogEvent(events[i].kind, events[i].code), &seen[i]))
      script.push_back(step);
  RunEditor(script);
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(OnlyRun().eventAnswers, std::vector<u16>(std::size(events), kEventTakenAnswer));
  for (std::size_t i = 0; i < std::size(events); ++i) {
    SCOPED_TRACE("event " + std::to_string(events[i].kind) + " code " +
                 std::to_string(events[i].code));
    ExpectFinishedWithTransferAndDialogFlag(seen[i], RecordAddress());
  }
}

// --- F10 and F11 ---

TEST_F(EditorTest, F11LoadsTheLcdSetAndShowsTheSelectedEntry) {
  StartPlugin();
  RunEditor({SelectColour(9), TypeInto(1, 1), TypeInto(2, 2), TypeInto(3, 3), WorkButton(kF11)});
  const std::vector<PaletteEntry> lcd(kLcdColours, kLcdColours + 16);
  EXPECT_EQ(host.PaletteNow(), lcd);
  EXPECT_EQ(host.palette[9], 0x02FF8080u);
  EXPECT_EQ(Fields(), (std::vector<std::int16_t>{9, 128, 128, 255}));
  const std::vector<HostCall> applied = host.CallsTo(kOrdinalHostApplyPalette);
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].palette, lcd);
  EXPECT_EQ(applied[1].palette, lcd);
}

TEST_F(EditorTest, F10RestoresTheStartupColoursAndMarksOnlyTheSelectedEntry) {
  // The host's own colours, with top bytes that the editor never composes.
  const PaletteEntry startup[16] = {
      0x00000000, 0x01AA0000, 0x7F00AA00, 0xFFAAAA00, 0x000000AA, 0x03AA00AA,
      0x80123456, 0x00AAAAAA, 0x00555555, 0x02FF5555, 0x0055FF55, 0x11FFFF55,
      0x005555FF, 0x00FF55FF, 0x0055FFFF, 0xFFFFFFFF,
  };
  host.SetPalette(startup);
  for (int i = 0; i < 16; ++i)
    host.SetSetting("Kolor" + std::to_string(i), std::to_string(0x02010101 * (i + 1)));
  StartPlugin();
  ASSERT_EQ(host.palette[6], 0x02010101u * 7);  // the saved colours are in effect
  RunEditor({SelectColour(6), TypeInto(1, 1), TypeInto(2, 2), TypeInto(3, 3), WorkButton(kF10)});

  std::vector<PaletteEntry> expected(startup, startup + 16);
  expected[6] = 0x02123456;
  EXPECT_EQ(host.PaletteNow(), expected);
  EXPECT_EQ(Fields(), (std::vector<std::int16_t>{6, 0x56, 0x34, 0x12}));
  const std::vector<HostCall> applied = host.CallsTo(kOrdinalHostApplyPalette);
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].palette, std::vector<PaletteEntry>(startup, startup + 16));
  EXPECT_EQ(applied[1].palette, expected);
}

// --- Events 4 and -2 ---

class EditorShowEventTest : public EditorTest, public ::testing::WithParamInterface<u16> {};

TEST_P(EditorShowEventTest, FetchesThePaletteAnewAndShowsTheSelectedEntryWithoutWriting) {
  StartPlugin();
  PaletteEntry *answeredAtStart = host.palette;
  static PaletteEntry movedPalette[16];
  for (int i = 0; i < 16; ++i) movedPalette[i] = 0x40000000u + 0x00010203u * (i + 1);
  std::vector<HostCall> seen;
  std::vector<DialogStep> script = {SelectColour(3), TypeInto(1, 300), TypeInto(2, 7),
                                    TypeInto(3, -1),
                                    CheckInDialog([&] { host.palette = movedPalette; })};
  for (const DialogStep &step : Watched(DialogEvent(GetParam()), &seen)) script.push_back(step);
  std::vector<std::int16_t> shown;
  script.push_back(CheckInDialog([&] { shown = Fields(); }));
  script.push_back(WorkButton(kF3));  // event 1 uses the address fetched last
  RunEditor(script);

  EXPECT_EQ(OnlyRun().eventAnswers, (std::vector<u16>{kEventTakenAnswer, kEventTakenAnswer}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(Ordinals(seen),
            (std::vector<u16>{kOrdinalHostGetPalette, kOrdinalHostTransferDialogData,
                              kOrdinalHostTransferDialogData, kOrdinalHostSetDialogFlag}));
  EXPECT_EQ(seen[0].args, Args({0}));
  EXPECT_EQ(seen[1].args, Args({RecordAddress(), 1}));
  ExpectFinishedWithTransferAndDialogFlag(seen, RecordAddress());
  EXPECT_EQ(shown, (std::vector<std::int16_t>{3, 0x0C, 0x08, 0x04}));  // entry 0x4004080C

  EXPECT_EQ(std::vector<PaletteEntry>(answeredAtStart, answeredAtStart + 16),
            std::vector<PaletteEntry>(kHostDefaultPalette, kHostDefaultPalette + 16));
  EXPECT_EQ(movedPalette[3], 0x0204080Du);  // F3 on (12, 8, 4), written at the new address
  for (int i = 0; i < 16; ++i) {
    if (i != 3) {
      EXPECT_EQ(movedPalette[i], 0x40000000u + 0x00010203u * (i + 1)) << i;
    }
  }
  EXPECT_EQ(host.CountCalls(kOrdinalHostApplyPalette), 1u);  // F3's only
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorShowEventTest, ::testing::Values(u16{4}, u16{0xFFFE}),
                         [](const ::testing::TestParamInfo<u16> &info) {
                           return info.param == 4 ? std::string("SelectionEvent4")
                                                  : std::string("EventMinus2");
                         });

// --- Other event kinds ---

TEST_F(EditorTest, OtherEventKindsAnswerZeroAndCallNoHostService) {
  StartPlugin();
  const u16 kinds[] = {0, 2, 3, 5, 7, 0x0101, 0xFFFD, 0xFFFF};
  std::vector<DialogStep> script = {SelectColour(2), TypeInto(1, 300),
                                    CheckInDialog([this] { host.calls.clear(); })};
  for (u16 kind : kinds) script.push_back(DialogEvent(kind, kF11));
  std::vector<HostCall> seen;
  script.push_back(CheckInDialog([&] { seen = host.calls; }));
  RunEditor(script);
  EXPECT_EQ(OnlyRun().eventAnswers, std::vector<u16>(std::size(kinds), 0));
  EXPECT_TRUE(seen.empty()) << seen.size() << " calls, first to " << seen[0].ordinal;
  EXPECT_EQ(host.PaletteNow(),
            std::vector<PaletteEntry>(kHostDefaultPalette, kHostDefaultPalette + 16));
  EXPECT_EQ(Fields(), (std::vector<std::int16_t>{2, 300, 0, 0}));
}

// --- A session: every change shows at once ---

TEST_F(EditorTest, EveryScriptedChangeLandsInThePaletteAndIsAppliedAtOnce) {
  StartPlugin();
  struct Expect {
    int index;
    PaletteEntry entry;
    std::size_t applies;
    std::vector<std::int16_t> fields;
  };
  std::vector<DialogStep> script;
  auto expectNow = [&](Expect expected) {
    script.push_back(CheckInDialog([this, expected] {
      SCOPED_TRACE("after " + std::to_string(host.CountCalls(kOrdinalHostTransferDialogData)) +
                   " transfers");
      EXPECT_EQ(host.palette[expected.index], expected.entry);
      const std::vector<HostCall> applied = host.CallsTo(kOrdinalHostApplyPalette);
      EXPECT_EQ(applied.size(), expected.applies);
      if (!applied.empty()) {
        EXPECT_EQ(applied.back().palette, host.PaletteNow());
      }
      EXPECT_EQ(Fields(), expected.fields);
    }));
  };
  script.push_back(SelectColour(4));
  script.push_back(DialogEvent(0xFFFE));
  expectNow({4, 0x000000AA, 0, {4, 0xAA, 0, 0}});
  script.push_back(WorkButton(kF3));
  expectNow({4, 0x020000AB, 1, {4, 0xAB, 0, 0}});
  script.push_back(WorkButton(kF5));
  expectNow({4, 0x020001AB, 2, {4, 0xAB, 1, 0}});
  script.push_back(WorkButton(kF7));
  expectNow({4, 0x020101AB, 3, {4, 0xAB, 1, 1}});
  script.push_back(TypeInto(2, 200));
  script.push_back(WorkButton(kOkButton));
  expectNow({4, 0x0201C8AB, 4, {4, 0xAB, 200, 1}});
  script.push_back(SelectColour(12));
  script.push_back(DialogEvent(4));
  expectNow({12, 0x005555FF, 4, {12, 0xFF, 0x55, 0x55}});
  script.push_back(WorkButton(kF8));
  expectNow({12, 0x025454FE, 5, {12, 0xFE, 0x54, 0x54}});
  expectNow({4, 0x0201C8AB, 5, {12, 0xFE, 0x54, 0x54}});
  script.push_back(WorkButton(kF9));
  expectNow({12, 0x025555FF, 6, {12, 0xFF, 0x55, 0x55}});
  RunEditor(script);
  EXPECT_EQ(host.dialogRuns.size(), 1u);
}

// --- Selections outside the 16 entries and a palette the host does not give ---

class EditorOutsideIndexTest : public EditorTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditorOutsideIndexTest, TouchesNoEntryButStillLimitsAndApplies) {
  // The host's 16 entries in the middle of 48, so that a stray write shows.
  static PaletteEntry surroundings[48];
  for (int i = 0; i < 48; ++i) surroundings[i] = 0xDEAD0000u + static_cast<u32>(i);
  host.palette = surroundings + 16;
  const std::vector<PaletteEntry> before(surroundings, surroundings + 48);
  StartPlugin();
  const int index = GetParam();
  std::vector<std::int16_t> afterShow, afterStep;
  RunEditor({SelectColour(index), TypeInto(1, 300), TypeInto(2, -5), TypeInto(3, 77),
             DialogEvent(4), CheckInDialog([&] { afterShow = Fields(); }), WorkButton(kF3),
             CheckInDialog([&] { afterStep = Fields(); })});
  const auto selection = static_cast<std::int16_t>(index);
  EXPECT_EQ(afterShow, (std::vector<std::int16_t>{selection, 300, -5, 77}));
  EXPECT_EQ(afterStep, (std::vector<std::int16_t>{selection, 255, 0, 77}));
  EXPECT_EQ(std::vector<PaletteEntry>(surroundings, surroundings + 48), before);
  EXPECT_EQ(host.CountCalls(kOrdinalHostApplyPalette), 1u);
  EXPECT_EQ(OnlyRun().eventAnswers, (std::vector<u16>{kEventTakenAnswer, kEventTakenAnswer}));
}

INSTANTIATE_TEST_SUITE_P(Selections, EditorOutsideIndexTest,
                         ::testing::Values(-1, -16, 16, 31, -32768, 32767),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return (info.param < 0 ? "Minus" : "Plus") +
                                  std::to_string(info.param < 0 ? -info.param : info.param);
                         });

// F10 and F11 show the selected entry, which leaves the typed values within 0 to 255; when no
// entry can be shown, the values the user typed must still be limited before they are shown.
struct NoEntryCase {
  const char *name;
  int index;
  bool paletteIsNull;
  u16 code;
};
void PrintTo(const NoEntryCase &c, std::ostream *out) { *out << c.name; }

class EditorNoEntryToShowTest : public EditorTest,
                                public ::testing::WithParamInterface<NoEntryCase> {};

TEST_P(EditorNoEntryToShowTest, PaletteSetKeyStillLimitsTheTypedValues) {
  const NoEntryCase &c = GetParam();
  host.paletteIsNull = c.paletteIsNull;
  StartPlugin();
  RunEditor({SelectColour(c.index), TypeInto(1, 28144), TypeInto(2, -1688), TypeInto(3, 77),
             WorkButton(c.code)});
  EXPECT_EQ(OnlyRun().eventAnswers, std::vector<u16>{kEventTakenAnswer});
  EXPECT_EQ(Fields(), (std::vector<std::int16_t>{static_cast<std::int16_t>(c.index), 255, 0, 77}));
  const bool setCopied = !c.paletteIsNull;
  const PaletteEntry *set = setCopied && c.code == kF11 ? kLcdColours : kHostDefaultPalette;
  EXPECT_EQ(host.PaletteNow(), std::vector<PaletteEntry>(set, set + 16));
  EXPECT_EQ(host.CountCalls(kOrdinalHostApplyPalette), 2u);
}

const NoEntryCase kNoEntryCases[] = {
    {"F11WithSelection16", 16, false, kF11},     {"F10WithSelection16", 16, false, kF10},
    {"F11WithSelectionMinus1", -1, false, kF11}, {"F11WithoutPalette", 3, true, kF11},
    {"F10WithoutPalette", 3, true, kF10},
};
INSTANTIATE_TEST_SUITE_P(Cases, EditorNoEntryToShowTest, ::testing::ValuesIn(kNoEntryCases),
                         [](const ::testing::TestParamInfo<NoEntryCase> &info) {
                           return std::string(info.param.name);
                         });

TEST_F(EditorTest, NullPaletteFromTheHostIsNeverTouchedAndTheFieldsStayAsTyped) {
  host.paletteIsNull = true;
  StartPlugin();
  std::vector<std::int16_t> afterShow, afterStep, afterSets;
  RunEditor({SelectColour(2), TypeInto(1, 40), TypeInto(2, 300), TypeInto(3, 9),
             DialogEvent(0xFFFE), CheckInDialog([&] { afterShow = Fields(); }), WorkButton(kF2),
             CheckInDialog([&] { afterStep = Fields(); }), WorkButton(kF11), WorkButton(kF10),
             CheckInDialog([&] { afterSets = Fields(); })});
  EXPECT_EQ(afterShow, (std::vector<std::int16_t>{2, 40, 300, 9}));
  EXPECT_EQ(afterStep, (std::vector<std::int16_t>{2, 39, 255, 9}));
  EXPECT_EQ(afterSets, (std::vector<std::int16_t>{2, 39, 255, 9}));
  EXPECT_EQ(host.PaletteNow(),
            std::vector<PaletteEntry>(kHostDefaultPalette, kHostDefaultPalette + 16));
  EXPECT_EQ(host.CountCalls(kOrdinalHostApplyPalette), 5u);  // F2 once, F11 and F10 twice
  EXPECT_EQ(OnlyRun().eventAnswers, std::vector<u16>(4, kEventTakenAnswer));
}

TEST_F(EditorTest, PaletteTurnedNullDuringTheDialogStopsWritesToTheEarlierAddress) {
  StartPlugin();
  RunEditor({SelectColour(5), DialogEvent(4), CheckInDialog([this] { host.paletteIsNull = true; }),
             DialogEvent(4), WorkButton(kF3), WorkButton(kF11)});
  EXPECT_EQ(host.PaletteNow(),
            std::vector<PaletteEntry>(kHostDefaultPalette, kHostDefaultPalette + 16));
  EXPECT_EQ(Fields(), (std::vector<std::int16_t>{5, 0xAB, 0, 0xAA}));  // entry 5 is 0x00AA00AA
  EXPECT_EQ(host.CountCalls(kOrdinalHostApplyPalette), 3u);
}

}  // namespace
