// The host's own screens as the host emulator paints them, in any 16 colours: the pictures
// of the companion's preview and gallery. This is the companion's one door to the
// emulator's drawing code and to the plug-in's dialog image, so that what it shows is what
// the host paints; nothing of either passes through it but cells, colours and text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zoreva {

enum class HostScreen { kMain, kEditor, kMessage, kNotice };
inline constexpr std::array kHostScreens = {HostScreen::kMain, HostScreen::kEditor,
                                            HostScreen::kMessage, HostScreen::kNotice};
// "main screen", "palette editor", "message box", "notice": the words the host's list of
// drawn pairs begins each use with, where it has one.
std::string_view HostScreenName(HostScreen screen);

inline constexpr int kHostScreenWidth = 80, kHostScreenHeight = 25;
// The colour selected in the palette editor's list; its fields show its components.
inline constexpr int kEditorSelectedColour = 1;

// A cell: its character and its colours as indices into the 16.
struct HostScreenCell {
  char32_t character = U' ';
  std::uint8_t foreground = 7, background = 0;
  bool operator==(const HostScreenCell &) const = default;
};
using HostScreenCells = std::array<HostScreenCell, kHostScreenWidth * kHostScreenHeight>;

// The 16 palette entries (0x02BBGGRR, as the host keeps them) the cells are shown through.
using HostPaletteEntries = std::array<std::uint32_t, 16>;

struct HostScreenRequest {
  HostScreen screen = HostScreen::kMain;
  HostPaletteEntries palette{};
  std::string settingsPath = "veldra.ini";  // UTF-8; the main screen names it
};

// The cells row by row; only the editor's fields depend on the palette.
HostScreenCells PaintHostScreen(const HostScreenRequest &request);
// The cells as the picture the host emulator writes with --screenshot.
std::string HostScreenSvg(const HostScreenCells &cells, const HostPaletteEntries &palette);
// The cells as 25 lines of UTF-8 text in 24-bit colour escapes, for a terminal.
std::string HostScreenColouredLines(const HostScreenCells &cells,
                                    const HostPaletteEntries &palette);
// The cells as 25 lines of UTF-8 text without colour.
std::string HostScreenText(const HostScreenCells &cells);

}  // namespace zoreva
