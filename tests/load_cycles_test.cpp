// The host may load and free the plug-in any number of times in one process: each cycle
// must work in full and leave no handle or thread-local index behind.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "tests/support/plugin_fixture.h"

namespace {

// Wine answers GetProcessHandleCount with 0, so the count is taken from the system's handle
// list as well; both are printed, and whichever is known must not grow.
DWORD HandleCount() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

struct SystemHandleEntry {
  ULONG ownerPid;
  BYTE objectType, flags;
  USHORT value;
  PVOID object;
  ULONG access;
};

DWORD ListedHandleCount() {
  using QueryFn = LONG(WINAPI *)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<unsigned char> buffer(1 << 16);
  LONG status;
  while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                         nullptr)) == kLengthMismatch)
    buffer.resize(buffer.size() * 2);
  if (status != 0) return 0;
  const ULONG entries = *reinterpret_cast<ULONG *>(buffer.data());
  const auto *entry = reinterpret_cast<const SystemHandleEntry *>(buffer.data() + sizeof(ULONG));
  DWORD own = 0;
  for (ULONG i = 0; i < entries; ++i)
    if (entry[i].ownerPid == GetCurrentProcessId()) ++own;
  return own;
}

// The lowest free thread-local index: it moves up when a cycle keeps one allocated.
DWORD ProbeTlsIndex() {
  const DWORD index = TlsAlloc();
  TlsFree(index);
  return index;
}

using LoadCyclesTest = PluginTest;

TEST_F(LoadCyclesTest, ThreeThousandLoadStartEditStopFreeCyclesLeakNoHandleOrTlsIndex) {
  constexpr int kWarmUpCycles = 20;
  constexpr int kCycles = 3000;
  DWORD handlesBefore = 0, listedBefore = 0, tlsBefore = 0;
  for (int cycle = 0; cycle < kWarmUpCycles + kCycles; ++cycle) {
    if (cycle == kWarmUpCycles) {
      handlesBefore = HandleCount();
      listedBefore = ListedHandleCount();
      tlsBefore = ProbeTlsIndex();
    }
    host.calls.clear();
    host.dialogRuns.clear();
    host.settings.clear();
    host.SetPalette(kHostDefaultPalette);
    host.LoadPlugin();
    ASSERT_EQ(host.Start(), 0) << "cycle " << cycle;
    host.dialogScript = {SelectColour(cycle % kPaletteEntryCount),
                         DialogEvent(kEventSelectionChanged), WorkButton(kKeyF9)};
    const int index = cycle % kPaletteEntryCount;
    const PaletteEntry before = host.palette[index];
    ASSERT_EQ(host.PressKey(kKeyShiftF11), kKeyTaken) << "cycle " << cycle;
    ASSERT_EQ(host.dialogRuns.size(), 1u) << "cycle " << cycle;
    ASSERT_NE(host.palette[index], before) << "cycle " << cycle;
    ASSERT_EQ(host.Stop(), 0) << "cycle " << cycle;
    ASSERT_EQ(host.Setting("Kolor" + std::to_string(index)),
              std::to_string(static_cast<i32>(host.palette[index])))
        << "cycle " << cycle;
    host.UnloadPlugin();
    host.registeredFilter = nullptr;  // the host drops the freed module's filter
  }
  const DWORD handlesAfter = HandleCount();
  const DWORD listedAfter = ListedHandleCount();
  const DWORD tlsAfter = ProbeTlsIndex();
  std::printf(
      "load cycles: %d (after %d warm-up); process handle count %lu -> %lu; handles listed "
      "by the system %lu -> %lu; lowest free TLS index %lu -> %lu\n",
      kCycles, kWarmUpCycles, handlesBefore, handlesAfter, listedBefore, listedAfter, tlsBefore,
      tlsAfter);
  EXPECT_TRUE(handlesBefore != 0 || listedBefore != 0) << "no way to count handles here";
  EXPECT_LE(handlesAfter, handlesBefore);
  EXPECT_LE(listedAfter, listedBefore);
  EXPECT_EQ(tlsAfter, tlsBefore);
}

}  // namespace
