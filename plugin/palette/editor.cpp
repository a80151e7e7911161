// The palette editor: Shift-F11 opens the dialog, and its events change the selected
// colour of the host's palette, in effect at once.
#include "plugin/hostlink/host_services.h"
#include "plugin/palette/palette.h"

EditorRecordValues EditorRecord;
i32 EditorBusy;
KeyFilterFn PreviousKeyFilter;

constexpr u16 kStateEditorOpen = 0x8000;
constexpr u16 kDialogFlagRefresh = 0x8000;
constexpr int kComponentMin = 0;
constexpr int kComponentMax = 255;

// A host's chain whose previous filter calls this filter again would otherwise recurse
// until the stack runs out; past this depth the key goes on without the previous filter.
constexpr int kPreviousFilterDepthLimit = 8;
static int PreviousFilterDepth;

// Kept out of line, as is the call of the previous filter, so that the pass-through path,
// taken for every key the host reads, stays a few instructions with no stack frame.
[[gnu::noinline, gnu::cold]] static u16 RunEditorDialog() {
  EditorBusy = 1;
  const bool raisedByEditor = !(HostGetStateFlags() & kStateEditorOpen);
  if (raisedByEditor) HostSetStateFlag(kStateEditorOpen, 1);
  HostRunDialog(EditorTemplate.data(), 1, &EditorRecord, EditorEventHandler, 0);
  if (raisedByEditor) HostSetStateFlag(kStateEditorOpen, 0);
  EditorBusy = 0;
  return kKeyTaken;
}

static u16 OpenEditorOnShiftF11(u16 key) {
  if (key != kKeyShiftF11 || EditorBusy) [[likely]]
    return key;
  return RunEditorDialog();
}

[[gnu::noinline]] static u16 FilterAfterPreviousFilter(u16 key) {
  const int depth = PreviousFilterDepth;
  if (depth < kPreviousFilterDepthLimit) {
    PreviousFilterDepth = depth + 1;
    key = PreviousKeyFilter(key);
    PreviousFilterDepth = depth;
  }
  return OpenEditorOnShiftF11(key);
}

u16 __cdecl EditorKeyFilter(u16 key) {
  if (PreviousKeyFilter) [[unlikely]]
    return FilterAfterPreviousFilter(key);
  return OpenEditorOnShiftF11(key);
}

// The selected entry, or null when the host gave no palette or the selection names none
// of the 16 entries: then the palette is left alone and the fields keep the record's values.
static PaletteEntry *SelectedEntry() {
  if (!HostPalette || EditorRecord.index < 0 || EditorRecord.index >= kPaletteEntryCount)
    return nullptr;
  return &HostPalette[EditorRecord.index];
}

static void ShowSelectedEntry() {
  if (const PaletteEntry *entry = SelectedEntry()) {
    EditorRecord.red = static_cast<std::int16_t>(*entry & 0xFF);
    EditorRecord.green = static_cast<std::int16_t>(*entry >> 8 & 0xFF);
    EditorRecord.blue = static_cast<std::int16_t>(*entry >> 16 & 0xFF);
  }
}

static std::int16_t LimitComponent(int value) {
  return static_cast<std::int16_t>(value < kComponentMin   ? kComponentMin
                                   : value > kComponentMax ? kComponentMax
                                                           : value);
}

// Steps in int so that a host value at the end of the 16-bit range cannot wrap around.
static void StepComponents(int redStep, int greenStep, int blueStep) {
  EditorRecord.red = LimitComponent(EditorRecord.red + redStep);
  EditorRecord.green = LimitComponent(EditorRecord.green + greenStep);
  EditorRecord.blue = LimitComponent(EditorRecord.blue + blueStep);
}

static void RunEditorCommand(u16 code) {
  HostTransferDialogData(&EditorRecord, 1);
  int redStep = 0, greenStep = 0, blueStep = 0;
  switch (code) {
    case kKeyF2: redStep = -1; break;
    case kKeyF3: redStep = +1; break;
    case kKeyF4: greenStep = -1; break;
    case kKeyF5: greenStep = +1; break;
    case kKeyF6: blueStep = -1; break;
    case kKeyF7: blueStep = +1; break;
    case kKeyF8: redStep = greenStep = blueStep = -1; break;
    case kKeyF9: redStep = greenStep = blueStep = +1; break;
    case kKeyF10:
      RestoreStartupPalette();
      ShowSelectedEntry();
      break;
    case kKeyF11:
      LoadLcdPalette();
      ShowSelectedEntry();
      break;
    default: break;
  }
  // Limits what the user typed too, whatever the command.
  StepComponents(redStep, greenStep, blueStep);
  if (PaletteEntry *entry = SelectedEntry())
    *entry = ComposePaletteEntry(EditorRecord.red, EditorRecord.green, EditorRecord.blue);
  HostApplyPalette();
}

u16 __cdecl EditorEventHandler(u16 code, u16 kind) {
  if (kind == kEventSelectionChanged || kind == kEventOpened) {
    FetchHostPalette();
    HostTransferDialogData(&EditorRecord, 1);
    ShowSelectedEntry();
  } else if (kind == kEventCommand) {
    RunEditorCommand(code);
  } else {
    return 0;
  }
  HostTransferDialogData(&EditorRecord, 0);
  HostSetDialogFlag(0, kDialogFlagRefresh, 1);
  return kEventTaken;
}
