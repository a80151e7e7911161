#include "hostscreens/host_screens.h"

#include <cstdio>
#include <optional>

#include "emulator/boxes.h"
#include "emulator/dialog_engine.h"
#include "emulator/dialog_image.h"
#include "emulator/mazovia.h"
#include "emulator/screen.h"
#include "emulator/terminal_painter.h"
#include "plugin/palette/editor_template.h"
#include "plugin/texts/texts.h"

namespace zoreva {

namespace {

// The main screen once the plug-in has started, as veldra.exe leaves it.
DesktopState StartedDesktop(const HostScreenRequest &request) {
  DesktopState desktop;
  desktop.pluginStatus = "started";
  desktop.identification = IdentificationText;
  desktop.settingsPath = Utf8ToMazovia(request.settingsPath);
  return desktop;
}

// The plug-in's editor as Shift-F11 opens it, with its record holding the selected colour.
void DrawEditor(Screen &screen, const HostPaletteEntries &palette) {
  std::string error;
  std::optional<DialogImage> image =
      ParseDialogImage(EditorTemplate.data(), EditorTemplate.size(), &error);
  if (!image) {  // the plug-in's own tests prove its image reads; say so on the screen if not
    DrawBox(screen, BoxStyle::kMessage, "Dialog engine", "The dialog image is malformed: " + error,
            kMessageHint);
    return;
  }
  DialogSession session(std::move(*image), nullptr);
  const std::uint32_t entry = palette[kEditorSelectedColour];
  const std::int16_t record[] = {kEditorSelectedColour, static_cast<std::int16_t>(entry & 0xFF),
                                 static_cast<std::int16_t>(entry >> 8 & 0xFF),
                                 static_cast<std::int16_t>(entry >> 16 & 0xFF)};
  session.LoadFrom(record);
  session.Draw(screen);
}

Screen Painted(const HostScreenRequest &request) {
  Screen screen;
  DesktopState desktop = StartedDesktop(request);
  switch (request.screen) {
    case HostScreen::kMain: DrawDesktop(screen, desktop); break;
    case HostScreen::kEditor:
      desktop.stateFlags = kPluginWindowOpen;
      desktop.lastKey = "S-F11";
      DrawDesktop(screen, desktop);
      DrawEditor(screen, request.palette);
      break;
    case HostScreen::kMessage: {
      char text[512];
      std::snprintf(text, sizeof text, NotInitialisedText, "ZOREVA");
      DrawDesktop(screen, desktop);
      DrawBox(screen, BoxStyle::kMessage, RefusalCaption, text, kMessageHint);
      break;
    }
    case HostScreen::kNotice:
      DrawDesktop(screen, desktop);
      DrawBox(screen, BoxStyle::kNotice, "VELDRA", IdentificationText, kNoticeHint);
      break;
  }
  return screen;
}

Screen ScreenOf(const HostScreenCells &cells) {
  Screen screen;
  for (int y = 0; y < kHostScreenHeight; ++y)
    for (int x = 0; x < kHostScreenWidth; ++x) {
      const HostScreenCell &cell = cells[y * kHostScreenWidth + x];
      screen.Put(x, y, cell.character, cell.foreground, cell.background);
    }
  return screen;
}

}  // namespace

std::string_view HostScreenName(HostScreen screen) {
  switch (screen) {
    case HostScreen::kMain: return "main screen";
    case HostScreen::kEditor: return "palette editor";
    case HostScreen::kMessage: return "message box";
    case HostScreen::kNotice: return "notice";
  }
  return "";
}

HostScreenCells PaintHostScreen(const HostScreenRequest &request) {
  const Screen screen = Painted(request);
  HostScreenCells cells;
  for (int y = 0; y < kHostScreenHeight; ++y)
    for (int x = 0; x < kHostScreenWidth; ++x) {
      const Cell &cell = screen.At(x, y);
      cells[y * kHostScreenWidth + x] = {cell.character, cell.foreground, cell.background};
    }
  return cells;
}

std::string HostScreenSvg(const HostScreenCells &cells, const HostPaletteEntries &palette) {
  return ScreenOf(cells).ToSvg(palette.data());
}

std::string HostScreenColouredLines(const HostScreenCells &cells,
                                    const HostPaletteEntries &palette) {
  return FrameAsColouredLines(ShownFrameOf(ScreenOf(cells), palette.data()));
}

std::string HostScreenText(const HostScreenCells &cells) {
  std::string text;
  text.reserve(cells.size() * 2);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    AppendUtf8(text, cells[i].character);
    if ((i + 1) % kHostScreenWidth == 0) text += '\n';
  }
  return text;
}

}  // namespace zoreva
