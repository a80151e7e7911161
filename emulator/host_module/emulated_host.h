// The host behind VELDRA.dll: its palette and screen, settings, key filters, state flags,
// dialog engine and boxes. One instance lives in the module; the services forward to it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/boxes.h"
#include "emulator/dialog_engine.h"
#include "emulator/host_program.h"
#include "emulator/screen.h"
#include "emulator/settings_store.h"
#include "emulator/terminal.h"
#include "emulator/terminal_painter.h"

namespace zoreva {

class EmulatedHost final : public HostProgram {
 public:
  static EmulatedHost &Instance();

  // HostProgram, for veldra.exe.
  bool Begin(const HostConfiguration &configuration, char *error, int errorSize) override;
  HostQueryFeaturesFn FeatureQuery() override;
  void ShowPluginState(const char *status, const char *identification) override;
  bool ReadKey(u16 *key) override;
  u16 FilterKey(u16 key) override;
  void DropKeyFilters() override { keyFilter_ = nullptr; }
  void Report(const char *line) override;
  const PaletteEntry *Palette() override { return palette_; }
  void End() override;
  const char *SaveFailure() override;
  const char *ScreenshotError() override {
    return screenshotError_.empty() ? nullptr : screenshotError_.c_str();
  }

  // The host services.
  u32 QueryFeatures(i32 selector, i32 mode);
  i32 AcceptModule(HMODULE module, char *reason, i32 reasonSize);
  i32 ShowMessage(const char *caption, const char *format, va_list arguments);
  u32 DateValue(const char *date);
  u16 StateFlags() const { return stateFlags_; }
  i32 SetStateFlag(u16 flag, i32 on);
  KeyFilterFn SetKeyFilter(KeyFilterFn filter);
  PaletteEntry *GetPalette(i32 which);
  i32 ApplyPalette();
  i32 RunDialog(void *image, void *record, DialogEventFn handler);
  i32 TransferDialogData(void *record, i32 toRecord);
  i32 SetDialogFlag(i32 control, u16 flag, i32 on);
  i32 ShowNotice(i32 *answer, const char *text);
  i32 ProfileAccess(i32 mode, const char *section, const char *key, const char *format,
                    va_list arguments);

 private:
  using Overlay = std::function<void(Screen &)>;

  void Redraw();      // draws the main screen and every open window, then shows it
  void Present();     // shows the screen through the palette as it stands
  bool ScreenFits();  // false while the terminal is smaller than the screen
  // A key from the script or the terminal; false once the keys have ended or the user quit.
  bool NextKey(u16 *key);
  // Shows a box until Enter (answers true) or Esc or the end of the keys (false).
  bool RunBox(BoxStyle style, const std::string &caption, const std::string &text,
              const std::string &hint);
  void WriteScreenshot();

  HostConfiguration configuration_;
  std::string settingsPath_, refusalReason_, screenshotPath_, screenshotError_;
  bool scripted_ = false, screenshotWritten_ = false;
  std::vector<KeyCode> scriptedKeys_;
  std::size_t nextScriptedKey_ = 0;
  Terminal terminal_;
  TerminalPainter painter_;
  std::optional<TerminalSize> noticeShownFor_;  // the size the "too small" notice was shown for
  bool quitting_ = false;
  std::string saveFailure_;  // UTF-8; empty while every write of the settings succeeded
  SettingsStore settings_;
  u32 hostDate_ = 0;

  PaletteEntry palette_[16];
  Screen screen_;
  DesktopState desktop_;
  std::vector<Overlay> overlays_;
  struct OpenDialog {
    std::unique_ptr<DialogSession> session;
    void *record;
  };
  std::vector<OpenDialog> dialogs_;
  KeyFilterFn keyFilter_ = nullptr;
  u16 stateFlags_ = 0;
};

}  // namespace zoreva
