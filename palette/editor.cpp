// The palette editor: Shift-F11 opens the dialog, and its events change the selected
// colour of the host's palette, in effect at once.
#include "hostlink/host_services.h"
#include "palette/palette.h"

EditorRecordValues EditorRecord;
i32 EditorBusy;
KeyFilterFn PreviousKeyFilter;

constexpr u16 kStateEditorOpen = 0x8000;
constexpr u16 kDialogFlagRefresh = 0x8000;
constexpr int kComponentMin = 0;
constexpr int kComponentMax = 255;

u16 __cdecl EditorKeyFilter(u16 key) {
  if (PreviousKeyFilter) key = PreviousKeyFilter(key);
  if (EditorBusy || key != kKeyShiftF11) return key;
  EditorBusy = 1;
  const bool raisedByEditor = !(HostGetStateFlags() & kStateEditorOpen);
  if (raisedByEditor) HostSetStateFlag(kStateEditorOpen, 1);
  HostRunDialog(EditorTemplate.data(), 1, &EditorRecord, EditorEventHandler, 0);
  if (raisedByEditor) HostSetStateFlag(kStateEditorOpen, 0);
  EditorBusy = 0;
  return kKeyTaken;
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
  switch (code) {
    case kKeyF2: StepComponents(-1, 0, 0); break;
    case kKeyF3: StepComponents(+1, 0, 0); break;
    case kKeyF4: StepComponents(0, -1, 0); break;
    case kKeyF5: StepComponents(0, +1, 0); break;
    case kKeyF6: StepComponents(0, 0, -1); break;
    case kKeyF7: StepComponents(0, 0, +1); break;
    case kKeyF8: StepComponents(-1, -1, -1); break;
    case kKeyF9: StepComponents(+1, +1, +1); break;
    case kKeyF10:
      RestoreStartupPalette();
      ShowSelectedEntry();
      break;
    case kKeyF11:
      LoadLcdPalette();
      ShowSelectedEntry();
      break;
    default: StepComponents(0, 0, 0); break;  // values typed by the user are limited too
  }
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
