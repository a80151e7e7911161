// The benchmark's host module: the 19 host services by ordinal, each answering at once.
#include "plugin/bench/bench_host.h"

static BenchHostState State;

// Every date, the plug-in's and the host's own, is the same day: the host is never older.
constexpr u32 kAnyDate = 1000;
constexpr i32 kNothingRead = 1;

extern "C" {

BenchHostState *__cdecl BenchHostStateOf() { return &State; }

u32 __cdecl HostQueryFeatures(i32, i32) { return 0; }
i32 __cdecl HostAcceptModule(HMODULE, char *, i32) { return 0; }
i32 __cdecl HostMessageBox(i32, const char *, const char *, i32, i32, ...) { return 0; }
u32 __cdecl HostDateValue(const char *) { return kAnyDate; }
u16 __cdecl HostGetStateFlags() { return State.stateFlags; }
i32 __cdecl HostSetStateFlag(u16 flag, i32 on) {
  State.stateFlags = static_cast<u16>(on ? State.stateFlags | flag : State.stateFlags & ~flag);
  return 0;
}
KeyFilterFn __cdecl HostSetKeyFilter(KeyFilterFn filter) {
  State.registeredFilter = filter;
  return State.previousFilterAnswer;
}
PaletteEntry *__cdecl HostGetPalette(i32) { return State.palette; }
i32 __cdecl HostApplyPalette() { return 0; }
i32 __cdecl HostRunDialog(void *, i32, void *dataRecord, DialogEventFn handler, i32) {
  if (State.whileDialogRuns) State.whileDialogRuns(dataRecord, handler);
  return 0;
}
i32 __cdecl HostTransferDialogData(void *, i32) { return 0; }
i32 __cdecl HostSetDialogFlag(i32, u16, i32) { return 0; }
i32 __cdecl HostNoticeBox(i32, i32 *, i32, char *) { return 0; }
i32 __cdecl HostProfileAccess(i32, const char *, const char *, const char *, va_list) {
  return kNothingRead;
}
i32 __cdecl HostUnused() { return 0; }
}
