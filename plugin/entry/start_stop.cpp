// Start and stop through export 30001, the start-up checks, and the two fixed exports.
#include <cstring>

#include "plugin/entry/entry.h"
#include "plugin/hostlink/host_services.h"
#include "plugin/palette/palette.h"
#include "plugin/texts/texts.h"

#ifndef ZOREVA_BUILD_DATE
#define ZOREVA_BUILD_DATE "Jan 23 2024"
#endif

u32 MissingFeatureBits = 0xFFFFFFFF;
const char PluginBuildDate[] = ZOREVA_BUILD_DATE;

// Set by the first start that passed its checks; until then the live palette holds only
// the host's own colours, and a stop must not write them over the user's saved ones.
static bool StartSucceeded;

constexpr u32 kNoDateValue = 0x7FFFFFFF;
constexpr u32 kFeatureAnswerIgnoredBit = 1;

// Every host service the plug-in calls; the other five are bound but never called.
constexpr HostSlot kCalledServices[] = {
    kSlotHostAcceptModule,       kSlotHostMessageBox,   kSlotHostDateValue,
    kSlotHostGetStateFlags,      kSlotHostSetKeyFilter, kSlotHostGetPalette,
    kSlotHostSetStateFlag,       kSlotHostRunDialog,    kSlotHostNoticeBox,
    kSlotHostTransferDialogData, kSlotHostApplyPalette, kSlotHostSetDialogFlag,
    kSlotHostProfileAccess,
};
static_assert(sizeof kCalledServices / sizeof kCalledServices[0] == 13);

static bool HostHasAllFeatures() {
  if (!HostQueryFeatures) return false;
  MissingFeatureBits = HostQueryFeatures(1, 1) & ~kFeatureAnswerIgnoredBit;
  return MissingFeatureBits == 0;
}

static bool HostHasAllCalledServices() {
  for (HostSlot slot : kCalledServices)
    if (!IsHostServiceBound(slot)) return false;
  return true;
}

static bool HostIsNotOlder() {
  if (!IsHostServiceBound(kSlotHostDateValue)) return false;
  const u32 pluginDate = HostDateValue(PluginBuildDate);
  const u32 hostDate = HostDateValue(nullptr);
  return pluginDate != kNoDateValue && hostDate >= pluginDate;
}

static bool HostAcceptsModule() {
  return IsHostServiceBound(kSlotHostAcceptModule) &&
         HostAcceptModule(OwnModuleHandle, nullptr, 0) == 0;
}

static void RegisterEditor() {
  const KeyFilterFn previous = HostSetKeyFilter(EditorKeyFilter);
  // A host that answers our own filter would make every key call the filter again.
  if (previous != EditorKeyFilter) PreviousKeyFilter = previous;
}

i32 StartPlugin() {
  if (!HostHasAllFeatures() || !HostHasAllCalledServices() || !HostIsNotOlder() ||
      !HostAcceptsModule())
    return -1;
  LoadPalette();
  HostApplyPalette();
  RegisterEditor();
  StartSucceeded = true;
  return 0;
}

void StopPlugin() {
  if (StartSucceeded) SavePalette();
}

i32 RunStartupChecks() {
  return HostHasAllFeatures() && HostIsNotOlder() && HostAcceptsModule() ? 0 : -1;
}

extern "C" i32 __cdecl PluginStart(HostQueryFeaturesFn query, char *buffer) {
  if (!query) {
    StopPlugin();
    return 0;
  }
  HostQueryFeatures = query;
  if (buffer) std::memcpy(buffer, IdentificationText, sizeof IdentificationText);
  return StartPlugin();
}

extern "C" i32 __cdecl PluginOptionalA() { return 0; }

extern "C" u32 __cdecl PluginOptionalB(i32) { return 0xB669FD2E; }
