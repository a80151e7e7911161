// The 19 host services of VELDRA.dll, by ordinal only, and the module's own export for
// veldra.exe. Each forwards to the one EmulatedHost.
#include "emulator/host_module/emulated_host.h"

using namespace zoreva;

namespace {
EmulatedHost &Host() { return EmulatedHost::Instance(); }
}  // namespace

extern "C" {

HostProgram *__cdecl VeldraHostProgram() { return &Host(); }

u32 __cdecl HostQueryFeatures(i32 selector, i32 mode) {
  return Host().QueryFeatures(selector, mode);
}
i32 __cdecl HostAcceptModule(HMODULE module, char *reason, i32 reasonSize) {
  return Host().AcceptModule(module, reason, reasonSize);
}
// The id, style and help context choose nothing here: every box is a one-button box.
i32 __cdecl HostMessageBox(i32, const char *caption, const char *format, i32, i32 help, ...) {
  va_list arguments;
  va_start(arguments, help);
  const i32 answer = Host().ShowMessage(caption, format, arguments);
  va_end(arguments);
  return answer;
}
u32 __cdecl HostDateValue(const char *date) { return Host().DateValue(date); }
u16 __cdecl HostGetStateFlags() { return Host().StateFlags(); }
i32 __cdecl HostSetStateFlag(u16 flag, i32 on) { return Host().SetStateFlag(flag, on); }
KeyFilterFn __cdecl HostSetKeyFilter(KeyFilterFn filter) { return Host().SetKeyFilter(filter); }
PaletteEntry *__cdecl HostGetPalette(i32 which) { return Host().GetPalette(which); }
i32 __cdecl HostApplyPalette() { return Host().ApplyPalette(); }
// The mode and the reserved value choose nothing: every dialog is modal.
i32 __cdecl HostRunDialog(void *dialogImage, i32, void *dataRecord, DialogEventFn handler, i32) {
  return Host().RunDialog(dialogImage, dataRecord, handler);
}
i32 __cdecl HostTransferDialogData(void *dataRecord, i32 toRecord) {
  return Host().TransferDialogData(dataRecord, toRecord);
}
i32 __cdecl HostSetDialogFlag(i32 control, u16 flag, i32 on) {
  return Host().SetDialogFlag(control, flag, on);
}
// The id and the reserved value choose nothing: every notice asks the same question.
i32 __cdecl HostNoticeBox(i32, i32 *answer, i32, char *text) {
  return Host().ShowNotice(answer, text);
}
i32 __cdecl HostProfileAccess(i32 mode, const char *section, const char *key, const char *format,
                              va_list arguments) {
  return Host().ProfileAccess(mode, section, key, format, arguments);
}

// Services of the host that this emulator does not offer; they do nothing and answer 0.
i32 __cdecl HostReserved40008() { return 0; }
i32 __cdecl HostReserved41611() { return 0; }
i32 __cdecl HostReserved41613() { return 0; }
i32 __cdecl HostReserved30005() { return 0; }
i32 __cdecl HostReserved38417() { return 0; }
}
