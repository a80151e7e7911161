// Export 30008: the refusal report on request, otherwise the first-run notice, which shows
// until the user gives a non-zero answer and remembers it under "Pytaj".
#include <cstring>

#include "plugin/entry/entry.h"
#include "plugin/hostlink/host_services.h"
#include "plugin/palette/palette.h"
#include "plugin/texts/texts.h"

constexpr i32 kNoticeId = 1194;

static bool ReadNoticeAnswer(i32 &answer) {
  return IsHostServiceBound(kSlotHostProfileAccess) &&
         SettingWasRead(AccessSetting(kSettingRead, kSettingsSection, kNoticeAnsweredKey,
                                      kNoticeAnsweredFormat, &answer));
}

void ShowFirstRunNotice() {
  i32 answer = 0;
  if (!ReadNoticeAnswer(answer))
    answer = 0;
  else if (static_cast<u16>(answer) != 0)
    return;
  char text[kNoticeTextSize];
  std::memcpy(text, IdentificationText, sizeof IdentificationText);
  if (IsHostServiceBound(kSlotHostNoticeBox)) HostNoticeBox(kNoticeId, &answer, 0, text);
  if (static_cast<u16>(answer) != 0 && IsHostServiceBound(kSlotHostProfileAccess))
    AccessSetting(kSettingWrite, kSettingsSection, kNoticeAnsweredKey, kNoticeAnsweredFormat,
                  static_cast<i32>(static_cast<std::int16_t>(answer)));
}

extern "C" i32 __cdecl PluginStatus(i32 request) {
  if (request != 0)
    ReportRefusal();
  else
    ShowFirstRunNotice();
  return 0;
}
