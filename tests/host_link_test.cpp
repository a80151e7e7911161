#include "tests/support/plugin_fixture.h"

TEST_F(PluginTest, AllServicesPresentBindsEverySlotAndLogsNothing) {
  host.LoadPlugin(true);
  const PluginInspection &state = *host.inspect;
  EXPECT_EQ(state.missingServiceLog->count, 0u);
  for (int slot = 0; slot < kHostServiceCount; ++slot)
    EXPECT_NE(state.hostServiceTable[slot], nullptr) << "slot " << slot;
  EXPECT_STREQ(*state.moduleFileName, "zoreva.dll");
}

TEST_F(PluginTest, NoHostModuleLeavesAllEighteenMissingInSlotOrder) {
  host.hostModuleLoaded = false;
  host.LoadPlugin(true);
  const MissingServiceRecord &log = *host.inspect->missingServiceLog;
  EXPECT_EQ(log.count, 18u);
  const u16 expected[8] = {30018, 35802, 40008, 41611, 41613, 30005, 38417, 52006};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(log.ordinals[i], expected[i]);
  EXPECT_EQ(*host.inspect->hostQueryFeatures, nullptr);
}

TEST_F(PluginTest, StartedPluginAppliesSavedColoursAndRegistersItsFilter) {
  host.SetSetting("Kolor3", "255");
  host.LoadPlugin();
  EXPECT_EQ(host.Start(), 0);
  EXPECT_EQ(host.palette[3], 0x000000FFu);
  EXPECT_NE(host.registeredFilter, nullptr);
}
