#include "emulator/terminal_model.h"

#include <sstream>
#include <vector>

namespace zoreva {

namespace {

std::vector<int> Numbers(const std::string &parameters) {
  std::vector<int> numbers;
  std::stringstream list(parameters);
  for (std::string item; std::getline(list, item, ';');)
    numbers.push_back(item.empty() ? 0 : std::stoi(item));
  return numbers;
}

}  // namespace

void TerminalModel::Put(char32_t character) {
  if (x_ >= Screen::kWidth || y_ >= Screen::kHeight) return;  // beyond the host's 80 by 25
  cells_[y_ * Screen::kWidth + x_] = {character, foreground_, background_};
  ++x_;
}

void TerminalModel::Apply(char final, const std::string &parameters) {
  if (!parameters.empty() && parameters[0] == '?') return;  // modes: screen and cursor
  const std::vector<int> n = Numbers(parameters);
  auto at = [&](std::size_t i, int otherwise) {
    return i < n.size() && n[i] > 0 ? n[i] : otherwise;
  };
  switch (final) {
    case 'H':
      y_ = at(0, 1) - 1;
      x_ = at(1, 1) - 1;
      break;
    case 'C': x_ += at(0, 1); break;
    case 'J':
      if (at(0, 0) == 2) cells_.fill({U' ', foreground_, background_});
      break;
    case 'm':
      for (std::size_t i = 0; i < n.size(); ++i) {
        if (n[i] == 0) {
          foreground_ = 0xAAAAAA;
          background_ = 0;
        } else if ((n[i] == 38 || n[i] == 48) && i + 4 < n.size() && n[i + 1] == 2) {
          (n[i] == 38 ? foreground_ : background_) = n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4];
          i += 4;
        }
      }
      break;
    default: break;
  }
}

void TerminalModel::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t at = 0;
  while (at < pending_.size()) {
    const auto lead = static_cast<unsigned char>(pending_[at]);
    if (lead == 0x1B) {
      if (at + 1 >= pending_.size()) break;
      std::size_t end = at + 2;
      while (end < pending_.size() && (pending_[end] < 0x40 || pending_[end] > 0x7E)) ++end;
      if (end >= pending_.size()) break;
      Apply(pending_[end], pending_.substr(at + 2, end - at - 2));
      at = end + 1;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (at + length > pending_.size()) break;
    char32_t character = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
      character = character << 6 | (static_cast<unsigned char>(pending_[at + i]) & 0x3F);
    if (character >= 0x20) Put(character);
    at += length;
  }
  pending_.erase(0, at);
}

}  // namespace zoreva
