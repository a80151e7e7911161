// What the test build of the plug-in (build/inspect/zoreva.dll) shows of its module state
// through one extra export. The shipped build/zoreva.dll has no such export.
#pragma once

#include "plugin/hostlink/host_services.h"

struct PluginInspection {
  HostServiceSlot *hostServiceTable;
  MissingServiceRecord *missingServiceLog;
  HMODULE *ownModuleHandle;
  char *modulePath;
  const char **moduleFileName;
  HMODULE *hostModuleHandle;
  HostQueryFeaturesFn *hostQueryFeatures;
  u32 *missingFeatureBits;
  EditorRecordValues *editorRecord;
  i32 *editorBusy;
  KeyFilterFn *previousKeyFilter;
  PaletteEntry **hostPalette;
  PaletteEntry *startupPaletteCopy;
  const PaletteEntry *lcdPalette;
  const unsigned char *editorTemplate;
  KeyFilterFn editorKeyFilter;
  DialogEventFn editorEventHandler;
  void (*loadPalette)();
  void (*savePalette)();
  void (*restoreStartupPalette)();
  void (*loadLcdPalette)();
  const char *(*fileNamePart)();
  i32 (*runStartupChecks)();
  u32 (*describeMissingServices)(char *buffer);
};

constexpr u16 kOrdinalInspectPlugin = 39999;
using InspectPluginExport = const PluginInspection *__cdecl();
