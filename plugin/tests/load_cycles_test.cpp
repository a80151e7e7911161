// The host may load and free the plug-in any number of times in one process: each cycle
// must work in full and leave no handle or thread-local index behind.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "plugin/tests/support/plugin_fixture.h"

namespace {

// Wine answers GetProcessHandleCount with 0, so the handle table is also probed: a new
// handle takes the lowest free slot, which moves up when a cycle keeps a handle open. (The
// system's handle list would count them too, but wine 8's server crashes when that list is
// asked for while another program in the same server is starting.)
DWORD HandleCount() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

DWORD ProbeLowestFreeHandle() {
  const HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(probe);
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(probe));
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
  DWORD handlesBefore = 0, lowestFreeBefore = 0, tlsBefore = 0;
  for (int cycle = 0; cycle < kWarmUpCycles + kCycles; ++cycle) {
    if (cycle == kWarmUpCycles) {
      handlesBefore = HandleCount();
      lowestFreeBefore = ProbeLowestFreeHandle();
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
  const DWORD lowestFreeAfter = ProbeLowestFreeHandle();
  const DWORD tlsAfter = ProbeTlsIndex();
  std::printf(
      "load cycles: %d (after %d warm-up); process handle count %lu -> %lu; lowest free handle "
      "0x%lX -> 0x%lX; lowest free TLS index %lu -> %lu\n",
      kCycles, kWarmUpCycles, handlesBefore, handlesAfter, lowestFreeBefore, lowestFreeAfter,
      tlsBefore, tlsAfter);
  EXPECT_NE(lowestFreeBefore, 0u) << "no handle could be created";
  EXPECT_LE(handlesAfter, handlesBefore);
  EXPECT_LE(lowestFreeAfter, lowestFreeBefore);
  EXPECT_EQ(tlsAfter, tlsBefore);
}

}  // namespace
