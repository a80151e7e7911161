// Start and stop through export 30001: the identification text, the start-up checks in
// their order, what a successful start does and what a refused one leaves alone.
#include <cstring>
#include <utility>

#include "plugin/tests/support/plugin_fixture.h"

class StartStopTest : public PluginTest {};

namespace {

constexpr std::size_t kIdentificationBytes = 88;
constexpr unsigned char kUntouched = 0xCC;

// A feature query of the host's own, other than the one exported under 30006.
std::vector<std::pair<i32, i32>> otherQueryCalls;
u32 otherQueryAnswer = 0;
u32 __cdecl OtherFeatureQuery(i32 selector, i32 mode) {
  otherQueryCalls.emplace_back(selector, mode);
  return otherQueryAnswer;
}

// A key filter the host had registered before the plug-in.
int earlierFilterCalls = 0;
u16 __cdecl EarlierFilter(u16 key) {
  ++earlierFilterCalls;
  return key == 0x1111 ? 0x2222 : key;
}

std::vector<u16> OrdinalsCalled(const TestHost &host) {
  std::vector<u16> ordinals;
  for (const HostCall &call : host.calls) ordinals.push_back(call.ordinal);
  return ordinals;
}

std::size_t SettingWrites(const TestHost &host) {
  std::size_t writes = 0;
  for (const HostCall &call : host.CallsTo(kOrdinalHostProfileAccess))
    if (call.args[0] == 2) ++writes;
  return writes;
}

std::vector<unsigned char> FilledBuffer(std::size_t size) {
  return std::vector<unsigned char>(size, kUntouched);
}

char *AsText(std::vector<unsigned char> &buffer) { return reinterpret_cast<char *>(buffer.data()); }

}  // namespace

TEST(ExpectedIdentificationTextTest, HoldsEightySevenCharactersAndItsZero) {
  EXPECT_EQ(std::strlen(kExpectedIdentificationText), 87u);
}

// --- The identification text and the host's buffer. ---

TEST_F(StartStopTest, StartCopiesTheEightyEightIdentificationBytesAndNothingMore) {
  host.LoadPlugin();
  std::vector<unsigned char> buffer = FilledBuffer(128);
  ASSERT_EQ(host.Start(AsText(buffer)), 0);
  EXPECT_EQ(std::memcmp(buffer.data(), kExpectedIdentificationText, kIdentificationBytes), 0);
  EXPECT_EQ(buffer[kIdentificationBytes - 1], 0);
  for (std::size_t i = kIdentificationBytes; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], kUntouched) << "byte " << i;
}

TEST_F(StartStopTest, StartWritesIntoABufferOfExactlyEightyEightBytes) {
  host.LoadPlugin();
  char *buffer = static_cast<char *>(GuardedBlock(kIdentificationBytes));
  ASSERT_EQ(host.Start(buffer), 0);  // a byte more would fault on the guard page
  EXPECT_EQ(std::memcmp(buffer, kExpectedIdentificationText, kIdentificationBytes), 0);
}

TEST_F(StartStopTest, IdentificationTextIsInTheBufferBeforeTheFirstCheck) {
  std::vector<unsigned char> buffer = FilledBuffer(kIdentificationBytes);
  std::string seenAtFeatureQuery;
  host.queryFeatures = [&](i32, i32) -> u32 {
    seenAtFeatureQuery.assign(AsText(buffer), kIdentificationBytes);
    return 2;
  };
  host.LoadPlugin();
  EXPECT_EQ(host.Start(AsText(buffer)), -1);
  EXPECT_EQ(seenAtFeatureQuery, std::string(kExpectedIdentificationText, kIdentificationBytes));
}

TEST_F(StartStopTest, StartWithoutABufferCopiesNothingAndStartsAsUsual) {
  host.SetSetting("Kolor2", "42");
  host.LoadPlugin();
  EXPECT_EQ(host.Start(HostOwnFeatureQuery(), nullptr), 0);
  EXPECT_EQ(host.palette[2], 42u);
  EXPECT_EQ(host.CountCalls(kOrdinalHostApplyPalette), 1u);
  EXPECT_NE(host.registeredFilter, nullptr);
}

TEST_F(StartStopTest, StopWithABufferSavesTheColoursAndLeavesTheBufferAlone) {
  host.SetSetting("Kolor2", "123");
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  host.palette[4] = 0x02010203;  // changed by the user since the start
  std::vector<unsigned char> buffer = FilledBuffer(128);
  EXPECT_EQ(host.Start(nullptr, AsText(buffer)), 0);
  EXPECT_EQ(buffer, FilledBuffer(128));
  EXPECT_EQ(host.Setting("Kolor2"), "123");
  EXPECT_EQ(host.Setting("Kolor4"), std::to_string(0x02010203));
  EXPECT_GT(SettingWrites(host), 0u);
}

// --- The feature query handed over. ---

TEST_F(StartStopTest, HandedOverQueryReplacesTheHostsOwnAndStaysAfterARefusal) {
  otherQueryCalls.clear();
  otherQueryAnswer = 3;
  host.LoadPlugin(true);
  EXPECT_EQ(host.Start(OtherFeatureQuery, nullptr), -1);
  EXPECT_EQ(*host.inspect->hostQueryFeatures, &OtherFeatureQuery);
  EXPECT_EQ(*host.inspect->missingFeatureBits, 2u);
  host.Status(1);  // the report queries the features first
  const std::vector<std::pair<i32, i32>> expected = {{1, 1}, {1, -1}};
  EXPECT_EQ(otherQueryCalls, expected);
  EXPECT_EQ(host.CountCalls(kOrdinalHostQueryFeatures), 0u) << "the host's own query was used";
}

// --- The checks, one at a time and in their order. ---

TEST_F(StartStopTest, FeatureAnswerWithoutBitZeroDecidesTheStart) {
  struct Case {
    u32 answer, missingBits;
    i32 result;
  };
  const Case cases[] = {
      {0, 0, 0}, {1, 0, 0}, {3, 2, -1}, {0xFFFFFFFF, 0xFFFFFFFE, -1}, {0x80000001, 0x80000000, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "feature answer 0x" << std::hex << c.answer);
    host.Reset();
    host.queryFeatures = [&](i32, i32) { return c.answer; };
    host.LoadPlugin(true);
    EXPECT_EQ(host.Start(), c.result);
    EXPECT_EQ(*host.inspect->missingFeatureBits, c.missingBits);
    const std::vector<HostCall> queries = host.CallsTo(kOrdinalHostQueryFeatures);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].args, (std::vector<std::intptr_t>{1, 1}));
    if (c.result != 0) {
      EXPECT_EQ(host.calls.size(), 1u) << "a failed feature check calls nothing further";
    }
  }
}

TEST_F(StartStopTest, MissingCalledServiceRefusesAfterAPassingFeatureCheckAndBeforeTheDates) {
  const u16 calledServices[] = {
      kOrdinalHostAcceptModule,       kOrdinalHostMessageBox,   kOrdinalHostDateValue,
      kOrdinalHostGetStateFlags,      kOrdinalHostSetKeyFilter, kOrdinalHostGetPalette,
      kOrdinalHostSetStateFlag,       kOrdinalHostRunDialog,    kOrdinalHostNoticeBox,
      kOrdinalHostTransferDialogData, kOrdinalHostApplyPalette, kOrdinalHostSetDialogFlag,
      kOrdinalHostProfileAccess,
  };
  for (u16 missing : calledServices) {
    SCOPED_TRACE(testing::Message() << "host lacks " << missing);
    host.Reset();
    host.missingOrdinals = {missing};
    host.LoadPlugin(true);
    EXPECT_EQ(host.Start(), -1);
    EXPECT_EQ(*host.inspect->missingFeatureBits, 0u);
    EXPECT_EQ(OrdinalsCalled(host), std::vector<u16>{kOrdinalHostQueryFeatures});
  }
}

TEST_F(StartStopTest, ServicesThatAreNeverCalledDoNotStopTheStart) {
  std::vector<std::set<u16>> lacking;
  for (u16 ordinal : kOrdinalsHostUnused) lacking.push_back({ordinal});
  lacking.push_back(std::set<u16>(std::begin(kOrdinalsHostUnused), std::end(kOrdinalsHostUnused)));
  for (const std::set<u16> &missing : lacking) {
    SCOPED_TRACE(testing::Message() << missing.size() << " missing, first " << *missing.begin());
    host.Reset();
    host.missingOrdinals = missing;
    host.LoadPlugin();
    EXPECT_EQ(host.Start(), 0);
    EXPECT_NE(host.registeredFilter, nullptr);
  }
}

TEST_F(StartStopTest, DateCheckComparesTheHostsDateWithTheBuildDateUnsigned) {
  struct Case {
    u32 pluginDate, hostDate;
    i32 result;
  };
  const Case cases[] = {
      {0x7FFFFFFF, 0xFFFFFFFF, -1},  // the build date is no date to the host
      {0x7FFFFFFF, 0x7FFFFFFF, -1},
      {1000, 1000, 0},
      {1000, 999, -1},
      {0x00010000, 0x80000000, 0},
      {0x80000000, 0x00010000, -1},
      {0, 0, 0},
      {0xFFFFFFFF, 0xFFFFFFFF, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "plug-in 0x" << c.pluginDate << " host 0x" << c.hostDate);
    host.Reset();
    host.dateValues = {{"Jan 23 2024", c.pluginDate}};
    host.hostDate = c.hostDate;
    host.LoadPlugin();
    EXPECT_EQ(host.Start(), c.result);
    const std::vector<HostCall> dates = host.CallsTo(kOrdinalHostDateValue);
    ASSERT_EQ(dates.size(), 2u) << "both dates are asked before the check decides";
    EXPECT_NE(dates[0].args[0], 0);
    EXPECT_EQ(dates[0].text, "Jan 23 2024");
    EXPECT_EQ(dates[1].args[0], 0) << "the second call asks for the host's own date";
    EXPECT_EQ(host.CountCalls(kOrdinalHostAcceptModule), c.result == 0 ? 1u : 0u);
  }
}

TEST_F(StartStopTest, AcceptanceIsAskedWithTheOwnModuleAndNoBuffer) {
  struct Case {
    i32 answer, result;
  };
  const Case cases[] = {{0, 0}, {1, -1}, {-1, -1}, {0x10000, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "host answers " << c.answer);
    host.Reset();
    host.acceptAnswer = c.answer;
    host.LoadPlugin();
    EXPECT_EQ(host.Start(), c.result);
    const std::vector<HostCall> accepts = host.CallsTo(kOrdinalHostAcceptModule);
    ASSERT_EQ(accepts.size(), 1u);
    const std::vector<std::intptr_t> expected = {reinterpret_cast<std::intptr_t>(host.plugin), 0,
                                                 0};
    EXPECT_EQ(accepts[0].args, expected);
  }
}

TEST_F(StartStopTest, SuccessfulStartChecksThenLoadsAppliesAndRegistersInThatOrder) {
  host.SetSetting("Kolor0", "7");
  host.LoadPlugin(true);
  ASSERT_EQ(host.Start(), 0);
  std::vector<u16> expected = {kOrdinalHostQueryFeatures, kOrdinalHostDateValue,
                               kOrdinalHostDateValue, kOrdinalHostAcceptModule,
                               kOrdinalHostGetPalette};
  expected.insert(expected.end(), kPaletteEntryCount, kOrdinalHostProfileAccess);
  expected.push_back(kOrdinalHostApplyPalette);
  expected.push_back(kOrdinalHostSetKeyFilter);
  EXPECT_EQ(OrdinalsCalled(host), expected);
  EXPECT_EQ(host.palette[0], 7u);
  EXPECT_EQ(host.calls.back().args[0],
            reinterpret_cast<std::intptr_t>(host.inspect->editorKeyFilter));
  EXPECT_EQ(host.registeredFilter, host.inspect->editorKeyFilter);
}

TEST_F(StartStopTest, LaterStartupChecksQueryTheFeaturesAgain) {
  host.queryFeatures = [](i32, i32) -> u32 { return 3; };
  host.LoadPlugin(true);
  ASSERT_EQ(host.Start(), -1);
  ASSERT_EQ(*host.inspect->missingFeatureBits, 2u);

  host.queryFeatures = [](i32, i32) -> u32 { return 0; };
  host.calls.clear();
  EXPECT_EQ(host.inspect->runStartupChecks(), 0);
  EXPECT_EQ(*host.inspect->missingFeatureBits, 0u);
  const std::vector<u16> checksOnly = {kOrdinalHostQueryFeatures, kOrdinalHostDateValue,
                                       kOrdinalHostDateValue, kOrdinalHostAcceptModule};
  EXPECT_EQ(OrdinalsCalled(host), checksOnly) << "the checks load, apply and register nothing";
  EXPECT_EQ(host.CallsTo(kOrdinalHostAcceptModule)[0].args[1], 0);

  host.queryFeatures = [](i32, i32) -> u32 { return 5; };
  EXPECT_EQ(host.inspect->runStartupChecks(), -1);
  EXPECT_EQ(*host.inspect->missingFeatureBits, 4u);
}

// --- A refused start, for each reason. ---

namespace {

struct RefusalCase {
  const char *name;
  std::function<void(TestHost &)> arrange;
};

class RefusedStartTest : public PluginTest, public testing::WithParamInterface<RefusalCase> {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    host.SetSetting("Kolor3", "255");
    host.registeredFilter = EarlierFilter;
    GetParam().arrange(host);
    host.LoadPlugin(true);
  }
};

}  // namespace

TEST_P(RefusedStartTest, HostGetsTheIdentificationTextAndNothingElseChanges) {
  std::vector<unsigned char> buffer = FilledBuffer(128);
  EXPECT_EQ(host.Start(AsText(buffer)), -1);
  EXPECT_EQ(std::memcmp(buffer.data(), kExpectedIdentificationText, kIdentificationBytes), 0);
  EXPECT_EQ(buffer[kIdentificationBytes], kUntouched);
  EXPECT_EQ(host.PaletteNow(), std::vector<PaletteEntry>(std::begin(kHostDefaultPalette),
                                                         std::end(kHostDefaultPalette)));
  EXPECT_EQ(host.registeredFilter, &EarlierFilter);
  EXPECT_EQ(*host.inspect->previousKeyFilter, nullptr);
  for (u16 ordinal : {kOrdinalHostGetPalette, kOrdinalHostProfileAccess, kOrdinalHostApplyPalette,
                      kOrdinalHostSetKeyFilter, kOrdinalHostMessageBox})
    EXPECT_EQ(host.CountCalls(ordinal), 0u) << ordinal;
}

TEST_P(RefusedStartTest, StopAfterwardsWritesNothing) {
  ASSERT_EQ(host.Start(), -1);
  const auto settingsBefore = host.settings;
  EXPECT_EQ(host.Stop(), 0);
  EXPECT_EQ(SettingWrites(host), 0u);
  EXPECT_EQ(host.settings, settingsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    EachReason, RefusedStartTest,
    testing::Values(
        RefusalCase{"MissingFeature",
                    [](TestHost &h) { h.queryFeatures = [](i32, i32) -> u32 { return 2; }; }},
        RefusalCase{"MissingService",
                    [](TestHost &h) { h.missingOrdinals = {kOrdinalHostNoticeBox}; }},
        RefusalCase{"BuildDateUnknownToHost", [](TestHost &h) { h.dateValues.clear(); }},
        RefusalCase{"OlderHost", [](TestHost &h) { h.hostDate = 999; }},
        RefusalCase{"HostRejectsModule", [](TestHost &h) { h.acceptAnswer = 1; }}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return info.param.name; });

// --- Stop without a successful start, and registering twice. ---

TEST_F(StartStopTest, StopWithoutAnyStartWritesNothing) {
  host.SetSetting("Kolor3", "255");
  host.LoadPlugin();
  const auto settingsBefore = host.settings;
  EXPECT_EQ(host.Stop(), 0);
  EXPECT_EQ(SettingWrites(host), 0u);
  EXPECT_EQ(host.settings, settingsBefore);
}

TEST_F(StartStopTest, HostAnsweringTheEditorsOwnFilterAtTheFirstStartLeavesNoPreviousFilter) {
  host.LoadPlugin(true);
  host.overridePreviousFilter = true;
  host.previousFilterAnswer = host.inspect->editorKeyFilter;
  ASSERT_EQ(host.Start(), 0);
  EXPECT_EQ(*host.inspect->previousKeyFilter, nullptr);
  EXPECT_EQ(host.PressKey(kKeyF2), kKeyF2);  // would never return if the filter called itself
}

TEST_F(StartStopTest, SecondRegistrationAnsweringTheEditorsOwnFilterKeepsTheRealPrevious) {
  host.registeredFilter = EarlierFilter;
  host.LoadPlugin(true);
  ASSERT_EQ(host.Start(), 0);
  ASSERT_EQ(*host.inspect->previousKeyFilter, &EarlierFilter);
  ASSERT_EQ(host.Start(), 0);  // the host now answers the editor's filter as the previous one
  EXPECT_EQ(host.CallsTo(kOrdinalHostSetKeyFilter).size(), 2u);
  EXPECT_EQ(*host.inspect->previousKeyFilter, &EarlierFilter);
  earlierFilterCalls = 0;
  EXPECT_EQ(host.PressKey(0x1111), 0x2222);
  EXPECT_EQ(earlierFilterCalls, 1);
}
