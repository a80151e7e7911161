// Binds the host services by ordinal as the module's static initialisation. A service the
// host lacks leaves its slot empty and is logged; the load itself never fails for it.
#include "plugin/hostlink/host_services.h"

HostServiceSlot HostServiceTable[kHostServiceCount];
MissingServiceRecord MissingServiceLog;

constexpr int kDebugLineSize = 1024;

static void LogMissingService(u32 ordinal) {
  const u32 missedBefore = MissingServiceLog.count++;
  if (missedBefore < kMissingOrdinalsRecorded)
    MissingServiceLog.ordinals[missedBefore] = static_cast<u16>(ordinal);
  char line[kDebugLineSize];
  wsprintfA(line, "Brak funkcji o numerze %d\n", static_cast<int>(ordinal));
  if (IsDebuggerPresent()) OutputDebugStringA(line);
}

HostServiceSlot ResolveHostService(u32 ordinal, HostServiceSlot &slot) {
  slot = reinterpret_cast<HostServiceSlot>(
      GetProcAddress(HostModuleHandle, MAKEINTRESOURCEA(ordinal)));
  if (!slot) LogMissingService(ordinal);
  return slot;
}

static int BindHostSlot(HostSlot slot) {
  ResolveHostService(kHostSlotOrdinals[slot], HostServiceTable[slot]);
  return 1;
}

// One binder per slot. The elements of one initialiser run in order, so the slots are
// bound from 0 to 17; the results exist only to make this static initialisation.
[[gnu::used]] static const int HostSlotBound[kHostServiceCount] = {
    BindHostSlot(kSlotHostAcceptModule),
    BindHostSlot(kSlotHostMessageBox),
    BindHostSlot(kSlotUnused40008),
    BindHostSlot(kSlotUnused41611),
    BindHostSlot(kSlotUnused41613),
    BindHostSlot(kSlotUnused30005),
    BindHostSlot(kSlotUnused38417),
    BindHostSlot(kSlotHostDateValue),
    BindHostSlot(kSlotHostGetStateFlags),
    BindHostSlot(kSlotHostSetKeyFilter),
    BindHostSlot(kSlotHostGetPalette),
    BindHostSlot(kSlotHostSetStateFlag),
    BindHostSlot(kSlotHostRunDialog),
    BindHostSlot(kSlotHostNoticeBox),
    BindHostSlot(kSlotHostTransferDialogData),
    BindHostSlot(kSlotHostApplyPalette),
    BindHostSlot(kSlotHostSetDialogFlag),
    BindHostSlot(kSlotHostProfileAccess),
};
