// The lines a load writes to a real debugger: the probe program loads the plug-in as a
// debuggee and the test reads every OutputDebugStringA line of it. The probe's own lines
// around the load show that the debugger receives lines in every case, so an empty load is
// the plug-in's silence and not a lost channel.
#include <string>
#include <vector>

#include "plugin/tests/support/plugin_fixture.h"

namespace {

// Written by the probe itself around the load (its --mark option).
const std::string kLoadBegins = "attach_probe: loading the plug-in\n";
const std::string kLoadEnded = "attach_probe: plug-in loaded\n";

const std::vector<u16> kAllInSlotOrder = {30018, 35802, 40008, 41611, 41613, 30005,
                                          38417, 52006, 32300, 52249, 52464, 32408,
                                          52026, 52023, 52040, 52463, 52034, 52224};

std::string MissingServiceLine(u16 ordinal) {
  return "Brak funkcji o numerze " + std::to_string(ordinal) + "\n";
}

struct DebugCase {
  const char *name;
  const char *probeOptions;
  std::vector<u16> linesFor;  // ordinals whose line the load writes, in order
};
void PrintTo(const DebugCase &c, std::ostream *out) { *out << c.name; }

class AttachDebugTest : public ::testing::TestWithParam<DebugCase> {};

}  // namespace

TEST_P(AttachDebugTest, LoadWritesOneLinePerMissingServiceOnlyToAVisibleDebugger) {
  const DebugCase &c = GetParam();
  const std::string command =
      "\"" + BuildPath("tests\\attach_probe.exe") + "\" --mark " + c.probeOptions;
  unsigned exitCode = 99;
  const std::vector<std::string> lines = DebugOutputOf(command, &exitCode);
  EXPECT_EQ(exitCode, 0u) << "the probe could not load the host or the plug-in";
  std::vector<std::string> expected = {kLoadBegins};
  for (u16 ordinal : c.linesFor) expected.push_back(MissingServiceLine(ordinal));
  expected.push_back(kLoadEnded);
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, AttachDebugTest,
    ::testing::Values(DebugCase{"NoHostAllEighteenInSlotOrder", "--no-host", kAllInSlotOrder},
                      DebugCase{"NoHostDebuggerHidden", "--no-host --hide-debugger", {}},
                      DebugCase{"HostComplete", "", {}},
                      DebugCase{"HostLacksSlotsTwoToSix",
                                "--missing=38417,30005,41613,41611,40008",
                                {40008, 41611, 41613, 30005, 38417}},
                      DebugCase{"HostLacksOnlyTheFeatureQuery", "--missing=30006", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AttachDebugLineTest, FirstLineWithoutHostNamesTheFirstSlotsOrdinal) {
  const std::vector<std::string> lines =
      DebugOutputOf("\"" + BuildPath("tests\\attach_probe.exe") + "\" --no-host");
  ASSERT_EQ(lines.size(), 18u);
  const std::string ending = "30018\n";
  ASSERT_GE(lines[0].size(), ending.size());
  EXPECT_EQ(lines[0].substr(lines[0].size() - ending.size()), ending);
  EXPECT_EQ(lines[0], "Brak funkcji o numerze 30018\n");
}
