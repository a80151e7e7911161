#include "emulator/dialog_engine.h"

#include <algorithm>

#include "hostfacts/drawn_pairs.h"

namespace zoreva {

namespace {

// Palette indices of the dialog's parts.
using namespace host_colours;
constexpr std::uint8_t kBoxBack = kDialogText.background, kBoxText = kDialogText.foreground;
constexpr std::uint8_t kFrameText = kDialogFrame.foreground,
                       kHotLetter = kDialogHotLetter.foreground;
constexpr std::uint8_t kListBack = kListText.background, kListItemText = kListText.foreground;
constexpr std::uint8_t kSelectionBack = kSelection.background,
                       kSelectionText = kSelection.foreground;
constexpr std::uint8_t kSelectionIdleBack = kIdleSelection.background;
constexpr std::uint8_t kSelectionIdleText = kIdleSelection.foreground;
constexpr std::uint8_t kFieldBack = kField.background, kFieldText = kField.foreground;
constexpr std::uint8_t kFieldFocusBack = kFocusedField.background;
constexpr std::uint8_t kFieldFocusText = kFocusedField.foreground;
constexpr std::uint8_t kButtonBack = kButton.background, kButtonText = kButton.foreground;
constexpr std::uint8_t kKeyLabelText = kButtonKeyLabel.foreground;
static_assert(kDialogFrame.background == kBoxBack && kDialogHotLetter.background == kBoxBack &&
              kButtonKeyLabel.background == kButtonBack);

int ParsedEdit(const std::string &edit) {
  return edit.empty() || edit == "-" ? 0 : std::stoi(edit);
}

bool IsListMove(KeyCode key) {
  return key == bios::kUp || key == bios::kDown || key == bios::kPageUp || key == bios::kPageDown ||
         key == bios::kHome || key == bios::kEnd;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<DialogImage> ReadDialogImage(const void *image, std::string *error) {
  if (!image) {
    if (error) *error = "no image";
    return std::nullopt;
  }
  const auto *bytes = static_cast<const unsigned char *>(image);
  const std::size_t claimed = DialogImageClaimedSize(bytes);
  if (claimed < 8 || claimed > kLargestDialogImage) {
    if (error) *error = "it claims to be " + std::to_string(claimed) + " bytes long";
    return std::nullopt;
  }
  return ParseDialogImage(bytes, claimed, error);
}

std::string LabelText(const std::string &text, int *hotLetter) {
  std::string shown;
  if (hotLetter) *hotLetter = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~') {
      if (hotLetter && *hotLetter < 0 && i + 1 < text.size() && text[i + 1] != '~')
        *hotLetter = static_cast<int>(shown.size());
      continue;
    }
    shown += text[i];
  }
  return shown;
}

std::vector<std::string> ListItems(const std::string &text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    items.push_back(text.substr(start, end - start));
  if (start < text.size()) items.push_back(text.substr(start));  // an item without its line feed
  return items;
}

DialogSession::DialogSession(DialogImage image, EventHandler handler)
    : image_(std::move(image)), handler_(std::move(handler)) {
  states_.resize(image_.controls.size());
  flags_.push_back(image_.dialog.flags);
  for (std::size_t i = 0; i < image_.controls.size(); ++i) {
    const DialogImageRecord &record = image_.controls[i];
    flags_.push_back(record.flags);
    if (record.kind == kDialogKindList) {
      states_[i].items = ListItems(record.text);
      dataControls_.push_back(static_cast<int>(i));
    } else if (record.kind == kDialogKindNumberField) {
      if (record.lowest > record.highest)
        std::swap(image_.controls[i].lowest, image_.controls[i].highest);
      states_[i].value = std::clamp<int>(0, image_.controls[i].lowest, image_.controls[i].highest);
      dataControls_.push_back(static_cast<int>(i));
    }
  }
}

const DialogImageRecord &DialogSession::RecordOf(int dataControl) const {
  return image_.controls[dataControls_[dataControl]];
}

bool DialogSession::IsList(int dataControl) const {
  return RecordOf(dataControl).kind == kDialogKindList;
}

std::uint16_t DialogSession::Raise(std::uint16_t code, std::uint16_t kind) {
  redrawRequested_ = true;
  return handler_ ? handler_(code, kind) : 0;
}

void DialogSession::Open() { Raise(0, kDialogEventOpened); }

std::int16_t DialogSession::DataValue(int dataControl) const {
  const ControlState &state = StateOf(dataControl);
  if (IsList(dataControl)) return static_cast<std::int16_t>(state.selection);
  return static_cast<std::int16_t>(state.editing ? ParsedEdit(state.edit) : state.value);
}

std::string DialogSession::FieldText(int dataControl) const {
  const ControlState &state = StateOf(dataControl);
  if (IsList(dataControl))
    return state.selection < static_cast<int>(state.items.size()) ? state.items[state.selection]
                                                                  : "";
  return state.editing ? state.edit : std::to_string(state.value);
}

void DialogSession::StoreInto(std::int16_t *values) const {
  for (int i = 0; i < DataControlCount(); ++i) values[i] = DataValue(i);
}

void DialogSession::LoadFrom(const std::int16_t *values) {
  for (int i = 0; i < DataControlCount(); ++i) {
    ControlState &state = StateOf(i);
    const DialogImageRecord &record = RecordOf(i);
    if (IsList(i)) {
      const int last = std::max(0, static_cast<int>(state.items.size()) - 1);
      state.selection = std::clamp<int>(values[i], 0, last);
      const int visible = std::max<int>(1, record.height);
      if (state.selection < state.top) state.top = state.selection;
      if (state.selection >= state.top + visible) state.top = state.selection - visible + 1;
    } else {
      state.value = std::clamp<int>(values[i], record.lowest, record.highest);
      state.edit.clear();
      state.editing = false;
    }
  }
  redrawRequested_ = true;
}

bool DialogSession::SetFlag(int control, std::uint16_t flag, bool on) {
  if (control < 0 || control >= static_cast<int>(flags_.size())) return false;
  flags_[control] =
      static_cast<std::uint16_t>(on ? flags_[control] | flag : flags_[control] & ~flag);
  return true;
}

std::uint16_t DialogSession::Flags(int control) const {
  return control >= 0 && control < static_cast<int>(flags_.size()) ? flags_[control] : 0;
}

bool DialogSession::TakeRedrawRequest() {
  const bool asked = redrawRequested_ || (flags_[0] & kDialogFlagRedraw);
  redrawRequested_ = false;
  flags_[0] = static_cast<std::uint16_t>(flags_[0] & ~kDialogFlagRedraw);
  return asked;
}

void DialogSession::TakeEdit() {
  if (dataControls_.empty() || IsList(focus_) || !StateOf(focus_).editing) return;
  Raise(RecordOf(focus_).command, kDialogEventCommand);
  ControlState &state = StateOf(focus_);
  if (state.editing) {  // the handler did not move the record back: keep what was typed
    state.value = ParsedEdit(state.edit);
    state.editing = false;
    state.edit.clear();
  }
}

void DialogSession::MoveFocus(int step) {
  if (dataControls_.empty()) return;
  TakeEdit();
  const int count = DataControlCount();
  focus_ = (focus_ + step + count) % count;
  redrawRequested_ = true;
}

void DialogSession::MoveSelection(KeyCode key) {
  ControlState &state = StateOf(focus_);
  const int last = static_cast<int>(state.items.size()) - 1;
  if (last < 0) return;
  const int page = std::max<int>(1, RecordOf(focus_).height);
  int selection = state.selection;
  switch (key) {
    case bios::kUp: --selection; break;
    case bios::kDown: ++selection; break;
    case bios::kPageUp: selection -= page; break;
    case bios::kPageDown: selection += page; break;
    case bios::kHome: selection = 0; break;
    case bios::kEnd: selection = last; break;
    default: return;
  }
  selection = std::clamp(selection, 0, last);
  if (selection == state.selection) return;
  state.selection = selection;
  if (selection < state.top) state.top = selection;
  if (selection >= state.top + page) state.top = selection - page + 1;
  Raise(static_cast<std::uint16_t>(dataControls_[focus_] + 1), kDialogEventSelection);
}

void DialogSession::EditNumber(KeyCode key) {
  ControlState &state = StateOf(focus_);
  const DialogImageRecord &record = RecordOf(focus_);
  const char typed = KeyCharacter(key);
  std::string candidate = state.editing ? state.edit : "";
  if (key == bios::kBackspace) {
    if (!state.editing) candidate = std::to_string(state.value);
    if (!candidate.empty()) candidate.pop_back();
  } else if (typed == '-') {
    if (candidate.empty())
      candidate.assign(1, '-');
    else if (candidate[0] == '-')
      candidate = candidate.substr(1);
    else
      candidate = "-" + candidate;
  } else if (typed >= '0' && typed <= '9') {
    if (candidate == "0" || candidate == "-0") candidate.pop_back();
    candidate += typed;
  } else {
    return;
  }
  // A key that would leave the field's bounds is refused.
  if (candidate.size() > 6) return;
  const int value = ParsedEdit(candidate);
  if (value < record.lowest || value > record.highest) return;
  if (candidate == "-" && record.lowest >= 0) return;
  state.edit = candidate;
  state.editing = true;
  redrawRequested_ = true;
}

void DialogSession::HandleKey(KeyCode key) {
  if (closed_) return;
  for (std::size_t i = 0; i < image_.controls.size(); ++i) {
    const DialogImageRecord &record = image_.controls[i];
    if (record.kind != kDialogKindButton || record.hotKey == 0 || record.hotKey != key) continue;
    Raise(record.command, kDialogEventCommand);
    if (flags_[i + 1] & kButtonFlagCloses) {
      closed_ = true;
      closedWith_ = record.command;
    }
    return;
  }
  if (key == bios::kEsc) {
    closed_ = true;
    return;
  }
  if (key == bios::kTab || key == bios::kShiftTab) {
    MoveFocus(key == bios::kTab ? 1 : -1);
    return;
  }
  if (dataControls_.empty()) return;
  if (key == bios::kEnter) {
    TakeEdit();
    return;
  }
  if (IsList(focus_)) {
    if (IsListMove(key)) {
      MoveSelection(key);
      return;
    }
  } else {
    const char typed = KeyCharacter(key);
    if (key == bios::kBackspace || typed == '-' || (typed >= '0' && typed <= '9')) {
      EditNumber(key);
      return;
    }
  }
  // A label's hot letter focuses the first data control after the label.
  const char typed = Upper(KeyCharacter(key));
  if (typed < 'A' || typed > 'Z') return;
  for (std::size_t i = 0; i < image_.controls.size(); ++i) {
    const DialogImageRecord &record = image_.controls[i];
    if (record.kind != kDialogKindLabel || Upper(static_cast<char>(record.hotKey)) != typed ||
        record.hotKey > 0xFF)
      continue;
    for (int d = 0; d < DataControlCount(); ++d) {
      if (dataControls_[d] > static_cast<int>(i)) {
        if (d != focus_) {
          TakeEdit();
          focus_ = d;
          redrawRequested_ = true;
        }
        return;
      }
    }
  }
}

int DialogSession::Left() const {
  return std::max(0, (Screen::kWidth - static_cast<int>(image_.dialog.width)) / 2);
}
int DialogSession::Top() const {
  return std::max(0, (Screen::kHeight - static_cast<int>(image_.dialog.height)) / 2);
}

void DialogSession::Draw(Screen &screen) const {
  const int left = Left(), top = Top();
  const int width = image_.dialog.width, height = image_.dialog.height;
  screen.Frame(left, top, width, height, kFrameText, kBoxBack);
  screen.Shadow(left, top, width, height);
  const std::string title = " " + image_.dialog.text + " ";
  const int titleWidth = std::min<int>(static_cast<int>(title.size()), std::max(0, width - 2));
  screen.Text(left + (width - titleWidth) / 2, top, title, kBoxText, kBoxBack, titleWidth);
  for (std::size_t i = 0; i < image_.controls.size(); ++i) {
    const int dataIndex = static_cast<int>(
        std::find(dataControls_.begin(), dataControls_.end(), static_cast<int>(i)) -
        dataControls_.begin());
    Draw(screen, image_.controls[i], states_[i], dataIndex == focus_);
  }
}

void DialogSession::Draw(Screen &screen, const DialogImageRecord &record, const ControlState &state,
                         bool focused) const {
  const int x = Left() + record.x, y = Top() + record.y;
  const int width = record.width, height = std::max<int>(1, record.height);
  switch (record.kind) {
    case kDialogKindLabel: {
      int hot = -1;
      const std::string shown = LabelText(record.text, &hot);
      const int written = screen.Text(x, y, shown, kBoxText, kBoxBack, width);
      if (hot >= 0 && hot < written)
        screen.Text(x + hot, y, shown.substr(hot, 1), kHotLetter, kBoxBack);
      break;
    }
    case kDialogKindList: {
      for (int row = 0; row < height; ++row) {
        const int item = state.top + row;
        const bool selected = item == state.selection;
        const std::uint8_t back =
            selected ? (focused ? kSelectionBack : kSelectionIdleBack) : kListBack;
        const std::uint8_t text =
            selected ? (focused ? kSelectionText : kSelectionIdleText) : kListItemText;
        screen.Fill(x, y + row, width, 1, U' ', text, back);
        if (item < static_cast<int>(state.items.size()))
          screen.Text(x + 1, y + row, state.items[item], text, back, width - 1);
      }
      break;
    }
    case kDialogKindNumberField: {
      const std::string shown = state.editing ? state.edit : std::to_string(state.value);
      const std::uint8_t back = focused ? kFieldFocusBack : kFieldBack;
      const std::uint8_t text = focused ? kFieldFocusText : kFieldText;
      screen.Fill(x, y, width, 1, U' ', text, back);
      const int shownWidth = std::min<int>(static_cast<int>(shown.size()), width);
      screen.Text(x + width - shownWidth - (width > shownWidth ? 1 : 0), y, shown, text, back,
                  shownWidth);
      break;
    }
    case kDialogKindButton: {
      screen.Fill(x, y, width, 1, U' ', kButtonText, kButtonBack);
      const int offset = std::max(0, (width - MarkedTextWidth(record.text)) / 2);
      screen.MarkedText(x + offset, y, record.text, kButtonText, kKeyLabelText, kButtonBack,
                        width - offset);
      break;
    }
    default: screen.Text(x, y, record.text, kBoxText, kBoxBack, width); break;
  }
}

}  // namespace zoreva
