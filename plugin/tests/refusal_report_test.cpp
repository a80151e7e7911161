// The refusal report behind PluginStatus with a non-zero argument: which reason it names,
// the exact bytes that reach HostMessageBox, and what it leaves behind.
#include <cstdio>
#include <cstring>

#include "plugin/tests/support/plugin_fixture.h"

class RefusalReportTest : public PluginTest {};

namespace {

// The expected texts, in the Mazovia code page. A literal is split after each \x escape
// so that the next letter is not read as a hexadecimal digit.
const std::string kIdentification = kExpectedIdentificationText;

std::string MissingFeaturesText(u32 bits) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", bits);
  return "Program nie obs\x92"
         "uguje cech 0x" +
         std::string(hex) +
         ",\nkt\xA2"
         "re s\x86"
         " niezb\x91"
         "dne dla modu\x92"
         "u '" +
         kIdentification + "'.";
}

std::string MissingServicesText(const std::string &list, bool one) {
  return "Wtyczka \"" + kIdentification +
         "\" potrzebuje zaimportowa\x8D"
         "\n" +
         list +
         " z modu\x92"
         "u g\x92\xA2"
         "wnego,\njednak modu\x92"
         " g\x92\xA2"
         "wny " +
         (one ? "jej" : "ich") +
         " nie posiada. Aby naprawi\x8D"
         " t\x91"
         " sytuacj\x91"
         "\nzainstaluj aktualizacj\x91"
         " programu oraz wtyczki.\n\nWTYCZKA NIE ZOSTANIE ZA\x9C"
         "ADOWANA!!!\n";
}

const std::string kOneOrdinalList = "funkcj\x91 o numerze ";
const std::string kSeveralOrdinalsList = "funkcje o numerach";

const std::string kVersionsFormat =
    "Modu\x92"
    " \"%s\" i program wyst\x91"
    "puj\x86"
    " w r\xA2\xA7"
    "nych wersjach!\n\nZosta\x92"
    " zakualizowany tylko program albo tylko modu\x92"
    ",\na nie oba jednocze\x9E"
    "nie! Aby naprawi\x8D"
    " t\x91"
    " sytuacj\x91"
    "\nzainstaluj aktualizacj\x91"
    " programu wraz z modu\x92"
    "em \"%s\".\n\nMODU\x9C"
    " NIE ZOSTANIE ZA\x9C"
    "ADOWANY!!!\n";

const std::string kNotInitialisedFormat =
    "Modu\x92"
    " \"%s\" nie zosta\x92"
    " poprawnie zainicjowany,\nwi\x91"
    "c NIE B\x90"
    "DZIE AKTYWNY!";

std::string Replaced(std::string format, const std::string &value) {
  for (std::size_t at; (at = format.find("%s")) != std::string::npos;) format.replace(at, 2, value);
  return format;
}

std::string OrdinalList(std::initializer_list<int> ordinals) {
  std::string list = kSeveralOrdinalsList;
  for (int ordinal : ordinals) list.append(" ").append(std::to_string(ordinal)).append(",");
  list.pop_back();
  return list;
}

// What one report showed: the message box calls, their shape checked on the way.
struct Shown {
  std::string format, text;
  std::vector<std::intptr_t> arguments;  // the first two after the format's fixed values

  // For the formats the host formats itself: the first `count` arguments, as texts.
  std::vector<std::string> TextArguments(int count) const {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(reinterpret_cast<const char *>(arguments[i]));
    return texts;
  }
};

std::vector<Shown> MessagesShown(const TestHost &host) {
  std::vector<Shown> shown;
  for (const HostCall &call : host.CallsTo(kOrdinalHostMessageBox)) {
    EXPECT_EQ(call.args[0], 15000);
    EXPECT_EQ(call.text, "STOP!!!");
    EXPECT_EQ(call.args[3], 0xF001);
    EXPECT_EQ(call.args[4], 0x6E2E);
    shown.push_back({call.format, call.formatted, {call.args.begin() + 5, call.args.end()}});
  }
  return shown;
}

struct ReportCase {
  const char *name;
  std::function<void(TestHost &)> beforeLoad;
  bool start;  // start the plug-in (successfully or not) before the report
  std::function<std::string()> expectedText;
  std::string expectedFormat = "%s";
  int fileNameArguments = 0;  // for the host-formatted texts: "zoreva.dll" that many times
};

class ReportTest : public PluginTest, public testing::WithParamInterface<ReportCase> {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    GetParam().beforeLoad(host);
    host.LoadPlugin();
    if (GetParam().start) host.Start();
    host.calls.clear();
  }
};

}  // namespace

TEST_P(ReportTest, ShowsOneMessageWithTheExpectedBytesAndTheSameOneAgain) {
  const ReportCase &c = GetParam();
  for (int report = 1; report <= 2; ++report) {
    SCOPED_TRACE(testing::Message() << "report " << report);
    host.calls.clear();
    EXPECT_EQ(host.Status(1), 0);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front().ordinal, kOrdinalHostQueryFeatures);
    EXPECT_EQ(host.calls.front().args, (std::vector<std::intptr_t>{1, -1}));
    EXPECT_EQ(host.calls.back().ordinal, kOrdinalHostMessageBox) << "nothing follows the showing";
    const std::vector<Shown> shown = MessagesShown(host);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].format, c.expectedFormat);
    EXPECT_EQ(shown[0].text, c.expectedText());
    EXPECT_EQ(shown[0].TextArguments(c.fileNameArguments),
              std::vector<std::string>(c.fileNameArguments, "zoreva.dll"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachReason, ReportTest,
    testing::Values(
        ReportCase{"FeaturesBeforeAnyStart", [](TestHost &) {}, false,
                   [] { return MissingFeaturesText(0xFFFFFFFF); }},
        ReportCase{"FeatureAnswerFiveNamesFour",
                   [](TestHost &h) { h.queryFeatures = [](i32, i32) -> u32 { return 5; }; }, true,
                   [] { return MissingFeaturesText(0x00000004); }},
        ReportCase{"OneMissingService", [](TestHost &h) { h.missingOrdinals = {52224}; }, true,
                   [] { return MissingServicesText(kOneOrdinalList + "52224", true); }},
        ReportCase{"TwoMissingServicesTakeThePluralPronoun",
                   [](TestHost &h) {
                     h.missingOrdinals = {38417, 30005};
                   },
                   true,
                   [] {
                     return MissingServicesText(OrdinalList({30005, 38417}), false);
                   }},
        ReportCase{"ThreeMissingServicesAscending",
                   [](TestHost &h) {
                     h.missingOrdinals = {41613, 30005, 52224};
                   },
                   true,
                   [] {
                     return MissingServicesText(OrdinalList({30005, 41613, 52224}), false);
                   }},
        ReportCase{"ElevenMissingListsTheEightRecorded",
                   [](TestHost &h) {
                     // binding order: 30018 40008 41611 41613 30005 38417 52006 32300, then
                     // 52249 52464 32408, which are counted only
                     h.missingOrdinals = {30018, 40008, 41611, 41613, 30005, 38417,
                                          52006, 32300, 52249, 52464, 32408};
                   },
                   true,
                   [] {
                     return MissingServicesText(
                         OrdinalList({30005, 30018, 32300, 38417, 40008, 41611, 41613, 52006}),
                         false);
                   }},
        ReportCase{"NeverCalledServicesMissingAfterASuccessfulStart",
                   [](TestHost &h) { h.missingOrdinals = {40008}; }, true,
                   [] { return MissingServicesText(kOneOrdinalList + "40008", true); }},
        ReportCase{"HostsOwnReasonWithPercentSigns",
                   [](TestHost &h) {
                     h.acceptAnswer = 1;
                     h.acceptReason = "Odmowa: 100% %d %x %% z\xA7";
                   },
                   true, [] { return std::string("Odmowa: 100% %d %x %% z\xA7"); }},
        ReportCase{"HostRefusesWithoutWriting",
                   [](TestHost &h) {
                     h.acceptAnswer = 1;
                     h.acceptWritesReason = false;
                   },
                   true, [] { return std::string(); }},
        ReportCase{"OlderHost", [](TestHost &h) { h.hostDate = 999; }, true,
                   [] { return Replaced(kVersionsFormat, "zoreva.dll"); }, kVersionsFormat, 2},
        ReportCase{"EverythingPasses", [](TestHost &) {}, true,
                   [] { return Replaced(kNotInitialisedFormat, "zoreva.dll"); },
                   kNotInitialisedFormat, 1}),
    [](const testing::TestParamInfo<ReportCase> &info) { return info.param.name; });

// --- Several reasons at once: the first in the report's order is the one shown ---

namespace {

enum class Reason { kFeatures, kServices, kHostsOwn, kVersions };

struct ReasonMixCase {
  const char *name;
  bool featureMissing, serviceMissing, hostRefuses, hostOlder;
  bool start;  // false: the report comes before any start
  Reason shown;
};
void PrintTo(const ReasonMixCase &c, std::ostream *out) { *out << c.name; }

class ReasonOrderTest : public PluginTest, public testing::WithParamInterface<ReasonMixCase> {};

}  // namespace

TEST_P(ReasonOrderTest, ShowsTheTextOfTheFirstReasonInOrder) {
  const ReasonMixCase &c = GetParam();
  if (c.featureMissing) host.queryFeatures = [](i32, i32) -> u32 { return 3; };
  if (c.serviceMissing) host.missingOrdinals = {52224};
  if (c.hostRefuses) {
    host.acceptAnswer = 1;
    host.acceptReason = "Odmowa hosta";
  }
  if (c.hostOlder) host.hostDate = 999;
  host.LoadPlugin();
  if (c.start) {
    EXPECT_EQ(host.Start(), -1);
  }
  host.calls.clear();
  host.Status(1);
  const std::vector<Shown> shown = MessagesShown(host);
  ASSERT_EQ(shown.size(), 1u);
  switch (c.shown) {
    case Reason::kFeatures:
      EXPECT_EQ(shown[0].text, MissingFeaturesText(c.start ? 2 : 0xFFFFFFFF));
      break;
    case Reason::kServices:
      EXPECT_EQ(shown[0].text, MissingServicesText(kOneOrdinalList + "52224", true));
      break;
    case Reason::kHostsOwn: EXPECT_EQ(shown[0].text, "Odmowa hosta"); break;
    case Reason::kVersions: EXPECT_EQ(shown[0].format, kVersionsFormat); break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, ReasonOrderTest,
    testing::Values(
        //            name                            feat.  serv.  refuse older  start
        ReasonMixCase{"FeatureAndService", true, true, false, false, true, Reason::kFeatures},
        ReasonMixCase{"FeatureAndRefusal", true, false, true, false, true, Reason::kFeatures},
        ReasonMixCase{"FeatureAndOlderHost", true, false, false, true, true, Reason::kFeatures},
        ReasonMixCase{"AllFour", true, true, true, true, true, Reason::kFeatures},
        ReasonMixCase{"ServiceAndRefusal", false, true, true, false, true, Reason::kServices},
        ReasonMixCase{"ServiceAndOlderHost", false, true, false, true, true, Reason::kServices},
        ReasonMixCase{"ServiceRefusalAndOlderHost", false, true, true, true, true,
                      Reason::kServices},
        ReasonMixCase{"RefusalAndOlderHost", false, false, true, true, true, Reason::kHostsOwn},
        ReasonMixCase{"ServiceBeforeAnyStart", false, true, false, false, false, Reason::kFeatures},
        ReasonMixCase{"ServiceRefusalAndOlderHostBeforeAnyStart", false, true, true, true, false,
                      Reason::kFeatures}),
    [](const testing::TestParamInfo<ReasonMixCase> &info) { return info.param.name; });

// The versions text is reached through the checks made again, which ask both dates
// before deciding, also when the build date is no date to the host.
TEST_F(RefusalReportTest, VersionsPathAsksBothDatesBeforeItDecides) {
  struct Case {
    const char *name;
    u32 pluginDate, hostDate;
  };
  const Case cases[] = {{"build date no date to the host", 0x7FFFFFFF, 0xFFFFFFFF},
                        {"host older", 1000, 999}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host.Reset();
    host.dateValues = {{"Jan 23 2024", c.pluginDate}};
    host.hostDate = c.hostDate;
    host.LoadPlugin();
    ASSERT_EQ(host.Start(), -1);
    host.calls.clear();
    host.Status(1);
    std::vector<std::pair<u16, std::vector<std::intptr_t>>> called;
    for (const HostCall &call : host.calls)
      called.emplace_back(call.ordinal, call.ordinal == kOrdinalHostQueryFeatures
                                            ? call.args
                                            : std::vector<std::intptr_t>{});
    const std::vector<std::pair<u16, std::vector<std::intptr_t>>> expected = {
        {kOrdinalHostQueryFeatures, {1, -1}}, {kOrdinalHostAcceptModule, {}},
        {kOrdinalHostQueryFeatures, {1, 1}},  {kOrdinalHostDateValue, {}},
        {kOrdinalHostDateValue, {}},          {kOrdinalHostMessageBox, {}}};
    EXPECT_EQ(called, expected);
    const std::vector<HostCall> dates = host.CallsTo(kOrdinalHostDateValue);
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0].text, "Jan 23 2024");
    EXPECT_EQ(dates[1].args[0], 0);
    ASSERT_EQ(MessagesShown(host).size(), 1u);
    EXPECT_EQ(MessagesShown(host)[0].format, kVersionsFormat);
  }
}

TEST(ExpectedReportTextsTest, HaveTheLengthsTheirBuffersAreSizedFor) {
  EXPECT_EQ(MissingFeaturesText(0).size(), 159u);
  EXPECT_EQ(MissingServicesText(kOneOrdinalList + "52224", true).size(), 310u);
  const std::string longestList =
      OrdinalList({30005, 30018, 32300, 38417, 40008, 41611, 41613, 52006});
  EXPECT_EQ(longestList.size(), 73u);
  EXPECT_EQ(MissingServicesText(longestList, false).size(), 360u);
}

TEST_F(RefusalReportTest, ReportAtAcceptanceHandsTheHostTheWholeReportBuffer) {
  host.acceptAnswer = 1;
  host.acceptReason = "nie";
  host.LoadPlugin();
  host.Start();
  host.calls.clear();
  host.Status(1);
  const std::vector<HostCall> accepts = host.CallsTo(kOrdinalHostAcceptModule);
  ASSERT_EQ(accepts.size(), 1u);
  EXPECT_EQ(accepts[0].args[0], reinterpret_cast<std::intptr_t>(host.plugin));
  EXPECT_NE(accepts[0].args[1], 0);
  EXPECT_EQ(accepts[0].args[2], 3072);
}

TEST_F(RefusalReportTest, ReportWithEverythingPassingMakesTheStartupChecksAgain) {
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  host.calls.clear();
  host.Status(1);
  const std::vector<u16> expected = {kOrdinalHostQueryFeatures, kOrdinalHostAcceptModule,
                                     kOrdinalHostQueryFeatures, kOrdinalHostDateValue,
                                     kOrdinalHostDateValue,     kOrdinalHostAcceptModule,
                                     kOrdinalHostMessageBox};
  std::vector<u16> called;
  for (const HostCall &call : host.calls) called.push_back(call.ordinal);
  EXPECT_EQ(called, expected);
  EXPECT_EQ(host.calls[2].args, (std::vector<std::intptr_t>{1, 1}));
}

TEST_F(RefusalReportTest, HostReasonFillingTheWholeBufferIsCutToItsFirst3071Bytes) {
  std::string reason(3072, 'r');
  for (std::size_t i = 0; i < reason.size(); i += 100) reason[i] = '%';
  host.acceptAnswer = 1;
  host.acceptReason = reason;  // the host writes all 3072 bytes and no zero
  host.LoadPlugin();
  host.Start();
  host.calls.clear();
  host.Status(1);
  const std::vector<Shown> shown = MessagesShown(host);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].format, "%s");
  EXPECT_EQ(shown[0].text, reason.substr(0, 3071));
}

TEST_F(RefusalReportTest, DescribingOneMissingServiceAnswersOne) {
  host.missingOrdinals = {52224};
  host.LoadPlugin(true);
  char buffer[3072];
  EXPECT_EQ(host.inspect->describeMissingServices(buffer), 1u);
  EXPECT_EQ(std::string(buffer), MissingServicesText(kOneOrdinalList + "52224", true));
}

TEST_F(RefusalReportTest, DescribingSeveralMissingServicesLeavesTheLogSortedLargestFirst) {
  host.missingOrdinals = {41613, 30005, 52224};
  host.LoadPlugin(true);
  const MissingServiceRecord &log = *host.inspect->missingServiceLog;
  ASSERT_EQ(log.count, 3u);
  ASSERT_EQ((std::vector<u16>(log.ordinals, log.ordinals + 3)),
            (std::vector<u16>{41613, 30005, 52224}))
      << "recorded in binding order";
  char buffer[3072];
  EXPECT_EQ(host.inspect->describeMissingServices(buffer), 3u);
  EXPECT_EQ(std::string(buffer), MissingServicesText(OrdinalList({30005, 41613, 52224}), false));
  EXPECT_EQ((std::vector<u16>(log.ordinals, log.ordinals + 8)),
            (std::vector<u16>{52224, 41613, 30005, 0, 0, 0, 0, 0}));
}

TEST_F(RefusalReportTest, DescribingElevenMissingServicesAnswersTheWholeCount) {
  host.missingOrdinals = {30018, 40008, 41611, 41613, 30005, 38417,
                          52006, 32300, 52249, 52464, 32408};
  host.LoadPlugin(true);
  char buffer[3072];
  EXPECT_EQ(host.inspect->describeMissingServices(buffer), 11u);
  EXPECT_EQ(std::string(buffer),
            MissingServicesText(
                OrdinalList({30005, 30018, 32300, 38417, 40008, 41611, 41613, 52006}), false));
}

TEST_F(RefusalReportTest, DescribingNoMissingServiceAnswersZeroAndEmptiesTheBuffer) {
  host.LoadPlugin(true);
  char buffer[3072] = "left over";
  EXPECT_EQ(host.inspect->describeMissingServices(buffer), 0u);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(RefusalReportTest, HostWithoutMessageBoxHearsNothingWhateverTheReason) {
  host.missingOrdinals = {kOrdinalHostMessageBox};
  host.LoadPlugin(true);
  EXPECT_EQ(host.Status(1), 0);  // before any start: the missing-features text
  EXPECT_EQ(host.Start(), -1);
  host.calls.clear();
  EXPECT_EQ(host.Status(1), 0);  // after the start: the missing-services text
  EXPECT_EQ(host.CountCalls(kOrdinalHostMessageBox), 0u);
  EXPECT_EQ(host.CountCalls(kOrdinalHostAcceptModule), 0u) << "the report ended at the services";
  char buffer[3072];
  EXPECT_EQ(host.inspect->describeMissingServices(buffer), 1u);
  EXPECT_EQ(std::string(buffer), MissingServicesText(kOneOrdinalList + "35802", true));
}

TEST_F(RefusalReportTest, ReportWithoutAnyFeatureQueryKnownNamesAllFeaturesMissing) {
  host.hostModuleLoaded = false;  // no host at load, so no feature query and no services
  host.LoadPlugin();
  EXPECT_EQ(host.Status(1), 0);
  EXPECT_TRUE(host.calls.empty()) << "nothing to call: no query and no message box";
}

TEST_F(RefusalReportTest, ReportAfterTheHostLostAFeatureShowsVersionsThenMissingFeatures) {
  host.LoadPlugin();
  ASSERT_EQ(host.Start(), 0);
  u32 answerNow = 0;
  host.queryFeatures = [&](i32, i32 mode) -> u32 { return mode == 1 ? answerNow : 0; };
  answerNow = 8;  // the checks made again now find a feature missing
  host.calls.clear();
  host.Status(1);
  std::vector<Shown> shown = MessagesShown(host);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].format, kVersionsFormat);
  host.calls.clear();
  host.Status(1);
  shown = MessagesShown(host);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, MissingFeaturesText(8));
}
