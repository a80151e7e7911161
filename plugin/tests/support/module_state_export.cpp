// Linked only into the test build of the plug-in.
#include "plugin/entry/entry.h"
#include "plugin/palette/palette.h"
#include "plugin/tests/support/module_state_view.h"

static const PluginInspection Inspection = {
    HostServiceTable,   &MissingServiceLog, &OwnModuleHandle,      ModulePath,
    &ModuleFileName,    &HostModuleHandle,  &HostQueryFeatures,    &MissingFeatureBits,
    &EditorRecord,      &EditorBusy,        &PreviousKeyFilter,    &HostPalette,
    StartupPaletteCopy, LcdPalette,         EditorTemplate.data(), EditorKeyFilter,
    EditorEventHandler, LoadPalette,        SavePalette,           RestoreStartupPalette,
    LoadLcdPalette,     FileNamePart,       RunStartupChecks,      DescribeMissingServices,
};

extern "C" const PluginInspection *__cdecl InspectPlugin() { return &Inspection; }
