// The test host module: the 19 host services by ordinal, forwarding to the test program.
#include "plugin/tests/hostdouble/host_double_abi.h"

static const HostDoubleImplementation *Installed;

extern "C" {

void __cdecl InstallHostDouble(const HostDoubleImplementation *implementation) {
  Installed = implementation;
}

u32 __cdecl HostQueryFeatures(i32 selector, i32 mode) {
  return Installed ? Installed->queryFeatures(selector, mode) : 0;
}
i32 __cdecl HostAcceptModule(HMODULE module, char *reason, i32 reasonSize) {
  return Installed ? Installed->acceptModule(module, reason, reasonSize) : 0;
}
i32 __cdecl HostMessageBox(i32 id, const char *caption, const char *format, i32 style, i32 help,
                           ...) {
  if (!Installed) return 0;
  va_list arguments;
  va_start(arguments, help);
  const i32 answer = Installed->messageBox(id, caption, format, style, help, arguments);
  va_end(arguments);
  return answer;
}
u32 __cdecl HostDateValue(const char *date) { return Installed ? Installed->dateValue(date) : 0; }
u16 __cdecl HostGetStateFlags() { return Installed ? Installed->getStateFlags() : 0; }
i32 __cdecl HostSetStateFlag(u16 flag, i32 on) {
  return Installed ? Installed->setStateFlag(flag, on) : 0;
}
KeyFilterFn __cdecl HostSetKeyFilter(KeyFilterFn filter) {
  return Installed ? Installed->setKeyFilter(filter) : nullptr;
}
PaletteEntry *__cdecl HostGetPalette(i32 which) {
  return Installed ? Installed->getPalette(which) : nullptr;
}
i32 __cdecl HostApplyPalette() { return Installed ? Installed->applyPalette() : 0; }
i32 __cdecl HostRunDialog(void *dialogImage, i32 mode, void *dataRecord, DialogEventFn handler,
                          i32 reserved) {
  return Installed ? Installed->runDialog(dialogImage, mode, dataRecord, handler, reserved) : 0;
}
i32 __cdecl HostTransferDialogData(void *dataRecord, i32 toRecord) {
  return Installed ? Installed->transferDialogData(dataRecord, toRecord) : 0;
}
i32 __cdecl HostSetDialogFlag(i32 control, u16 flag, i32 on) {
  return Installed ? Installed->setDialogFlag(control, flag, on) : 0;
}
i32 __cdecl HostNoticeBox(i32 id, i32 *answer, i32 reserved, char *text) {
  return Installed ? Installed->noticeBox(id, answer, reserved, text) : 0;
}
i32 __cdecl HostProfileAccess(i32 mode, const char *section, const char *key, const char *format,
                              va_list arguments) {
  return Installed ? Installed->profileAccess(mode, section, key, format, arguments) : 1;
}

// Bound by the plug-in, never called by it; a call is recorded all the same.
#define ZOREVA_UNUSED_SERVICE(ordinal) \
  i32 __cdecl HostUnused##ordinal() { return Installed ? Installed->unusedService(ordinal) : 0; }
ZOREVA_UNUSED_SERVICE(40008)
ZOREVA_UNUSED_SERVICE(41611)
ZOREVA_UNUSED_SERVICE(41613)
ZOREVA_UNUSED_SERVICE(30005)
ZOREVA_UNUSED_SERVICE(38417)
}
