#include "emulator/boxes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "hostfacts/drawn_pairs.h"

namespace zoreva {

using namespace host_colours;

namespace {

constexpr int kLongestBoxLine = 70;

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// The full names beside the text colours; the background samples have room for ten
// characters, so there "light" and "dark" are shortened, and every name stays whole and
// unlike the others.
constexpr const char *kColourNames[16] = {"black",     "blue",          "green",       "cyan",
                                          "red",       "magenta",       "brown",       "light grey",
                                          "dark grey", "light blue",    "light green", "light cyan",
                                          "light red", "light magenta", "yellow",      "white"};
constexpr const char *kShortColourNames[16] = {
    "black",   "blue",    "green",    "cyan",    "red",    "magenta",    "brown",  "lt grey",
    "dk grey", "lt blue", "lt green", "lt cyan", "lt red", "lt magenta", "yellow", "white"};
constexpr int kShortNameRoom = 10;

}  // namespace

std::string WrapLines(const std::string &text, int width) {
  std::string wrapped;
  for (std::string line : Lines(text)) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    while (MarkedTextWidth(line) > width) {
      std::size_t cut = line.rfind(' ', static_cast<std::size_t>(width));
      if (cut == std::string::npos || cut == 0) cut = static_cast<std::size_t>(width);
      wrapped += line.substr(0, cut) + "\n";
      line = line.substr(line[cut] == ' ' ? cut + 1 : cut);
    }
    wrapped += line + "\n";
  }
  wrapped.pop_back();
  return wrapped;
}

void DrawBox(Screen &screen, BoxStyle style, const std::string &caption, const std::string &text,
             const std::string &hint) {
  const bool message = style == BoxStyle::kMessage;
  const HostColourPair frame = message ? kMessageText : kNoticeFrame;
  const HostColourPair words = message ? kMessageText : kNoticeText;
  const std::uint8_t back = words.background, fore = words.foreground;
  const std::uint8_t keyLabel = (message ? kMessageKeyLabel : kNoticeKeyLabel).foreground;
  std::vector<std::string> lines = Lines(WrapLines(text, kLongestBoxLine));
  constexpr std::size_t kMostLines = Screen::kHeight - 4;  // frame, hint and the row above it
  if (lines.size() > kMostLines) {
    const std::size_t cut = lines.size() - (kMostLines - 1);
    lines.resize(kMostLines - 1);
    lines.push_back("[... " + std::to_string(cut) + " more lines not shown]");
  }
  int inner = std::max({MarkedTextWidth(caption) + 4, MarkedTextWidth(hint), 30});
  for (const std::string &line : lines) inner = std::max(inner, MarkedTextWidth(line));
  const int width = inner + 4, height = static_cast<int>(lines.size()) + 4;
  const int left = (Screen::kWidth - width) / 2, top = std::max(0, (Screen::kHeight - height) / 2);
  screen.Frame(left, top, width, height, frame.foreground, frame.background);
  screen.Shadow(left, top, width, height);
  const std::string title = " " + caption + " ";
  screen.MarkedText(left + (width - MarkedTextWidth(title)) / 2, top, title, fore, keyLabel, back);
  for (std::size_t i = 0; i < lines.size(); ++i)
    screen.MarkedText(left + 2, top + 1 + static_cast<int>(i), lines[i], fore, keyLabel, back);
  screen.MarkedText(left + (width - MarkedTextWidth(hint)) / 2, top + height - 2, hint, fore,
                    keyLabel, back);
}

void DrawDesktop(Screen &screen, const DesktopState &state) {
  screen.Clear(kDesktopText.foreground, kDesktopText.background);
  screen.Fill(0, 0, Screen::kWidth, 1, U' ', kTopLineText.foreground, kTopLineText.background);
  screen.Text(1, 0, "VELDRA", kTopLineMark.foreground, kTopLineMark.background);
  screen.Text(8, 0, "- text-mode host with 16 colours", kTopLineText.foreground,
              kTopLineText.background);
  // The 16 colours as backgrounds on the left, as text colours on the right.
  screen.Text(1, 2, "background", kDesktopQuiet.foreground, kDesktopQuiet.background);
  screen.Text(68, 2, "text", kDesktopQuiet.foreground, kDesktopQuiet.background);
  for (int i = 0; i < 16; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d", i);
    const HostColourPair named = BackgroundSample(i), shown = TextSample(i);
    screen.Fill(1, 3 + i, 4 + kShortNameRoom, 1, U' ', named.foreground, named.background);
    screen.Text(2, 3 + i, number, named.foreground, named.background);
    screen.Text(5, 3 + i, kShortColourNames[i], named.foreground, named.background, kShortNameRoom);
    screen.Fill(67, 3 + i, 13, 1, U' ', shown.foreground, shown.background);
    screen.Text(67, 3 + i, kColourNames[i], shown.foreground, shown.background, 13);
  }
  // The plug-in's own words in the middle.
  screen.Text(16, 3, "Plug-in:", kDesktopLabel.foreground, kDesktopLabel.background);
  screen.Text(25, 3, state.pluginStatus, kDesktopText.foreground, kDesktopText.background, 40);
  const std::vector<std::string> lines = Lines(WrapLines(state.identification, 48));
  for (std::size_t i = 0; i < lines.size() && i < 6; ++i)
    screen.Text(16, 5 + static_cast<int>(i), lines[i], kDesktopText.foreground,
                kDesktopText.background, 50);
  screen.Text(16, 13, "Settings:", kDesktopLabel.foreground, kDesktopLabel.background);
  screen.Text(16, 14, state.settingsPath, kDesktopQuiet.foreground, kDesktopQuiet.background, 50);
  // The status line and the key line.
  if (!state.statusMessage.empty()) {
    screen.Fill(0, Screen::kHeight - 2, Screen::kWidth, 1, U' ', kStatusLine.foreground,
                kStatusLine.background);
    screen.Text(1, Screen::kHeight - 2, state.statusMessage, kStatusLine.foreground,
                kStatusLine.background, Screen::kWidth - 2);
  }
  screen.Fill(0, Screen::kHeight - 1, Screen::kWidth, 1, U' ', kTopLineText.foreground,
              kTopLineText.background);
  screen.MarkedText(1, Screen::kHeight - 1,
                    "\x05Shift-F11\x01 colours (plug-in)   \x05"
                    "Esc\x01 quit",
                    kTopLineText.foreground, kTopLineMark.foreground, kTopLineText.background);
  if (!state.lastKey.empty())
    screen.Text(42, Screen::kHeight - 1, "key " + state.lastKey, kTopLineText.foreground,
                kTopLineText.background, 13);
  if (state.stateFlags & kPluginWindowOpen)
    screen.Text(56, Screen::kHeight - 1, "[plug-in window open]", kTopLineMark.foreground,
                kTopLineMark.background);
}

}  // namespace zoreva
