// The editor dialog's image, packed as the host's dialog engine reads it. It needs nothing
// of Windows, so that the native pictures of the host's screens (hostscreens/) show this
// very dialog.
#pragma once

#include <array>

constexpr int kEditorTemplateSize = 809;
extern std::array<unsigned char, kEditorTemplateSize> EditorTemplate;
