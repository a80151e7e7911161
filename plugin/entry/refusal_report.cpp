// Explains a refused start in one "STOP!!!" message, testing the reasons in a fixed order.
#include <algorithm>
#include <cstring>
#include <functional>

#include "plugin/entry/entry.h"
#include "plugin/hostlink/host_services.h"
#include "plugin/texts/format.h"
#include "plugin/texts/texts.h"

constexpr i32 kMessageId = 15000;
constexpr i32 kMessageStyle = 0xF001;
constexpr i32 kMessageHelp = 0x6E2E;

// Texts built by the plug-in or written by the host are always shown through "%s", so
// a percent sign in them reaches the user as it stands.
static void ShowReport(const char *text) {
  if (IsHostServiceBound(kSlotHostMessageBox))
    HostMessageBox(kMessageId, RefusalCaption, "%s", kMessageStyle, kMessageHelp, text);
}

// Appends at the end of a text already in the buffer, never past the buffer.
template <int Size, typename... Arguments>
static void AppendFormatted(char (&buffer)[Size], const char *format, Arguments... arguments) {
  const std::size_t length = std::strlen(buffer);
  FormatText(buffer + length, Size - length, format, arguments...);
}

u32 DescribeMissingServices(char *buffer) {
  buffer[0] = '\0';
  const u32 count = MissingServiceLog.count;
  if (count == 0) return 0;
  char list[kMissingListSize] = "";
  if (count == 1) {
    FormatText(list, sizeof list, OneMissingServiceText, MissingServiceLog.ordinals[0]);
  } else {
    const int recorded = static_cast<int>(std::min<u32>(count, kMissingOrdinalsRecorded));
    u16 *ordinals = MissingServiceLog.ordinals;
    std::sort(ordinals, ordinals + recorded, std::greater<u16>());
    AppendFormatted(list, SeveralMissingServicesText);
    for (int position = recorded - 1; position >= 0; --position)
      AppendFormatted(list, MissingServiceOrdinalText, ordinals[position]);
    list[std::strlen(list) - 1] = '\0';  // the comma behind the last ordinal
  }
  FormatText(buffer, kReportBufferSize, MissingServicesText, IdentificationText, list,
             count == 1 ? PronounOne : PronounSeveral);
  return count;
}

void ReportRefusal() {
  if (HostQueryFeatures) HostQueryFeatures(1, -1);
  char report[kReportBufferSize];
  report[0] = '\0';
  if (MissingFeatureBits != 0) {
    FormatText(report, sizeof report, MissingFeaturesText, MissingFeatureBits, IdentificationText);
    ShowReport(report);
    return;
  }
  if (DescribeMissingServices(report) != 0) {
    ShowReport(report);
    return;
  }
  if (HostAcceptModule(OwnModuleHandle, report, sizeof report) != 0) {
    report[sizeof report - 1] = '\0';  // a host reason that fills the buffer is cut, not overrun
    ShowReport(report);
    return;
  }
  if (RunStartupChecks() != 0) {
    HostMessageBox(kMessageId, RefusalCaption, VersionsText, kMessageStyle, kMessageHelp,
                   ModuleFileName, ModuleFileName);
    return;
  }
  HostMessageBox(kMessageId, RefusalCaption, NotInitialisedText, kMessageStyle, kMessageHelp,
                 ModuleFileName);
}
