// The formats, one object each, defined in the file of the same name in this folder.
#pragma once

#include "scheme/formats.h"

namespace zoreva {

// XML, JSON and registry formats.
extern const SchemeFormat kItermcolorsFormat;      // itermcolors.cpp
extern const SchemeFormat kWindowsTerminalFormat;  // windows_terminal.cpp
extern const SchemeFormat kConsoleRegFormat;       // console_reg.cpp
extern const SchemeFormat kVscodeFormat;           // vscode.cpp
extern const SchemeFormat kPuttyFormat;            // putty.cpp
extern const SchemeFormat kTerminalAppFormat;      // terminal_app.cpp (archived colours)

// Plain-text, TOML and YAML formats, and the host's settings file.
extern const SchemeFormat kXresourcesFormat;  // xresources.cpp
extern const SchemeFormat kKittyFormat;       // kitty.cpp
extern const SchemeFormat kAlacrittyFormat;   // alacritty.cpp (TOML and the older YAML)
extern const SchemeFormat kGhosttyFormat;     // ghostty.cpp
extern const SchemeFormat kWeztermFormat;     // wezterm.cpp
extern const SchemeFormat kGoghFormat;        // gogh.cpp
extern const SchemeFormat kBase16Format;      // base16.cpp (read only)
extern const SchemeFormat kSettingsFormat;    // settings.cpp

// The desktop terminals' own files: key files, nested sections, the dconf dump form.
extern const SchemeFormat kKonsoleFormat;        // konsole.cpp
extern const SchemeFormat kXfce4TerminalFormat;  // xfce4_terminal.cpp
extern const SchemeFormat kTerminatorFormat;     // terminator.cpp
extern const SchemeFormat kFootFormat;           // foot.cpp
extern const SchemeFormat kMinttyFormat;         // mintty.cpp
extern const SchemeFormat kGnomeTerminalFormat;  // gnome_terminal.cpp

}  // namespace zoreva
