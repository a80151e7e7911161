// Every case starts from a default host and loads its own fresh plug-in.
#pragma once

#include <gtest/gtest.h>

#include "plugin/tests/support/test_host.h"

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override { Host().Reset(); }
  void TearDown() override { Host().UnloadPlugin(); }
  TestHost &host = Host();
};

// A plug-in loaded into the default host and started successfully.
class StartedPluginTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    host.LoadPlugin();
    ASSERT_EQ(host.Start(), 0);
    host.calls.clear();
  }
};
