// The host's message and notice boxes and its main screen, drawn onto the text screen.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/screen.h"

namespace zoreva {

enum class BoxStyle { kMessage, kNotice };

// The hint lines under a message and under a notice (0x05 ... 0x01: a key label).
inline constexpr const char *kMessageHint =
    "\x05"
    "Enter\x01 OK";
inline constexpr const char *kNoticeHint =
    "\x05"
    "Enter\x01 OK, do not show again    \x05"
    "Esc\x01 show it next time";

// A framed box in the middle of the screen: the caption on its top edge, the text's lines
// (a Mazovia text, line feeds break lines, long lines wrap) and a hint line at the bottom.
// A text taller than the screen shows the lines that fit, the last of them saying how many
// more were cut; the frame and the hint stay on the screen.
void DrawBox(Screen &screen, BoxStyle style, const std::string &caption, const std::string &text,
             const std::string &hint);

// The state flag a plug-in raises while its window is open; the key line marks it.
inline constexpr std::uint16_t kPluginWindowOpen = 0x8000;

// What the host's main screen shows besides its colours.
struct DesktopState {
  std::string identification;  // the plug-in's identification text, Mazovia
  std::string pluginStatus;    // one line of the host's own words
  std::uint16_t stateFlags = 0;
  std::string settingsPath;
  std::string lastKey;        // the name of the key read last
  std::string statusMessage;  // the host's status line, Mazovia; empty: none
};
void DrawDesktop(Screen &screen, const DesktopState &state);

// Splits a text into the lines a box shows, at most `width` cells each.
std::string WrapLines(const std::string &text, int width);

}  // namespace zoreva
