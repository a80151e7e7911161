// The host's dialog engine: runs a dialog read from a dialog image. It keeps the state of
// the controls (the list's selection, the number fields' values and edits, the focus),
// turns keys into the dialog's events and draws the dialog on the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "emulator/dialog_image.h"
#include "emulator/keys.h"
#include "emulator/screen.h"

namespace zoreva {

// Event kinds the engine raises, with the code passed alongside.
constexpr std::uint16_t kDialogEventCommand = 1;      // code: the command of the button worked
constexpr std::uint16_t kDialogEventSelection = 4;    // code: the number of the list control
constexpr std::uint16_t kDialogEventOpened = 0xFFFE;  // code: 0

// Flag bits the engine gives a meaning to.
constexpr std::uint16_t kButtonFlagCloses = 0x0004;  // a button that closes after its event
constexpr std::uint16_t kDialogFlagRedraw = 0x8000;  // on control 0: the dialog asks a redraw

class DialogSession {
 public:
  using EventHandler = std::function<std::uint16_t(std::uint16_t code, std::uint16_t kind)>;

  DialogSession(DialogImage image, EventHandler handler);

  // Raises the opening event; call once the session can answer transfers.
  void Open();
  // One key that has passed the host's key filters.
  void HandleKey(KeyCode key);
  void Close() { closed_ = true; }
  bool Closed() const { return closed_; }
  // The command of the button that closed the dialog, 0 when it was closed otherwise.
  std::uint16_t ClosedWith() const { return closedWith_; }

  // The data controls (the list and the number fields), in their order in the image.
  int DataControlCount() const { return static_cast<int>(dataControls_.size()); }
  void StoreInto(std::int16_t *values) const;  // controls to record
  void LoadFrom(const std::int16_t *values);   // record to controls

  // Control 0 is the dialog itself, 1 onward the controls in image order.
  bool SetFlag(int control, std::uint16_t flag, bool on);
  std::uint16_t Flags(int control) const;
  // Answers whether a redraw was asked for since the last call, and clears the request.
  bool TakeRedrawRequest();

  void Draw(Screen &screen) const;
  // Top-left cell of the dialog's frame on the screen.
  int Left() const;
  int Top() const;

  // What the user sees, for the tests and the transcript.
  int FocusedDataControl() const { return focus_; }
  std::int16_t DataValue(int dataControl) const;
  std::string FieldText(int dataControl) const;
  const std::string &Title() const { return image_.dialog.text; }

 private:
  struct ControlState {
    std::vector<std::string> items;  // list
    int selection = 0, top = 0;      // list
    int value = 0;                   // number field
    std::string edit;                // number field: the digits typed since it got focus
    bool editing = false;
  };

  const DialogImageRecord &RecordOf(int dataControl) const;
  ControlState &StateOf(int dataControl) { return states_[dataControls_[dataControl]]; }
  const ControlState &StateOf(int dataControl) const { return states_[dataControls_[dataControl]]; }
  bool IsList(int dataControl) const;
  std::uint16_t Raise(std::uint16_t code, std::uint16_t kind);
  void TakeEdit();  // hands a pending number edit to the plug-in
  void MoveFocus(int step);
  void MoveSelection(KeyCode key);
  void EditNumber(KeyCode key);
  void Draw(Screen &screen, const DialogImageRecord &record, const ControlState &state,
            bool focused) const;

  DialogImage image_;
  EventHandler handler_;
  std::vector<ControlState> states_;  // one per control
  std::vector<std::uint16_t> flags_;  // dialog, then one per control
  std::vector<int> dataControls_;     // control indices of the list and the number fields
  int focus_ = 0;                     // index into dataControls_
  bool closed_ = false;
  std::uint16_t closedWith_ = 0;
  bool redrawRequested_ = false;
};

// Reads an image handed over by address: its first 4 bytes say how long it is, and nothing
// beyond that claim is read. A claim below the header or above any sane dialog is refused.
std::optional<DialogImage> ReadDialogImage(const void *image, std::string *error);
constexpr std::size_t kLargestDialogImage = 0x10000;

// The visible text of a label ("~K~olor:" shows "Kolor:") and the position of its hot letter.
std::string LabelText(const std::string &text, int *hotLetter);
// A list's items: each followed by a line feed, the last one too.
std::vector<std::string> ListItems(const std::string &text);

}  // namespace zoreva
