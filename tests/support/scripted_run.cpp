// A scripted run in the test host: what the plug-in bound, what it lacks, and its colours
// moving between the settings, the host's palette and the plug-in's own sets.
#include <cstdio>

#include "tests/support/test_host.h"

static void PrintPalette(const char *title) {
  std::printf("%-34s", title);
  for (PaletteEntry entry : Host().PaletteNow()) std::printf(" %08X", entry);
  std::printf("\n");
}

int main() {
  TestHost &host = Host();
  host.Reset();
  host.missingOrdinals = {41611, 30005};
  host.SetSetting("Kolor1", "33554592");  // 0x020000A0
  host.LoadPlugin(true);
  const PluginInspection &state = *host.inspect;
  std::printf("plug-in module: %s\n", *state.moduleFileName);
  for (int slot = 0; slot < kHostServiceCount; ++slot)
    std::printf("slot %2d  ordinal %5u  %s\n", slot, kHostSlotOrdinals[slot],
                state.hostServiceTable[slot] ? "bound" : "missing");
  std::printf("missing services logged: %u\n", state.missingServiceLog->count);
  PrintPalette("host palette before start:");
  state.loadPalette();
  PrintPalette("after loading the saved colours:");
  state.loadLcdPalette();
  PrintPalette("after switching to the LCD set:");
  state.restoreStartupPalette();
  PrintPalette("after restoring the host's own:");
  state.loadLcdPalette();
  state.savePalette();
  std::printf("saved: Kolor0=%s Kolor15=%s\n", host.Setting("Kolor0").c_str(),
              host.Setting("Kolor15").c_str());
  host.UnloadPlugin();
  return 0;
}
