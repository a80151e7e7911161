#include "emulator/terminal_input.h"

#include <string>
#include <vector>

#include "emulator/mazovia.h"

namespace zoreva {

namespace {

constexpr char kEscape = 0x1B;
constexpr KeyCode kInsert = 0x5200, kDelete = 0x5300;

DecodedInput Key(std::size_t used, KeyCode key) {
  return {used, TerminalInput{TerminalInput::Kind::kKey, key}};
}
DecodedInput Nothing(std::size_t used) { return {used, std::nullopt}; }

// The xterm modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
KeyModifier ModifierOf(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  if (bits & 4) return KeyModifier::kCtrl;
  if (bits & 2) return KeyModifier::kAlt;
  if (bits & 1) return KeyModifier::kShift;
  return KeyModifier::kNone;
}

// Keys that end in a letter: "ESC [ A", "ESC O H", "ESC [ 1 ; 2 P".
std::optional<KeyCode> LetterKey(char letter, int modifier) {
  switch (letter) {
    case 'A': return bios::kUp;
    case 'B': return bios::kDown;
    case 'C': return bios::kRight;
    case 'D': return bios::kLeft;
    case 'H': return bios::kHome;
    case 'F': return bios::kEnd;
    case 'Z': return bios::kShiftTab;
    case 'M': return bios::kEnter;  // the keypad's Enter
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return FunctionKey(letter - 'P' + 1, ModifierOf(modifier));
    default: return std::nullopt;
  }
}

// Keys of the form "ESC [ n ~" and "ESC [ n ; modifier ~".
std::optional<KeyCode> NumberedKey(int number, int modifier) {
  switch (number) {
    case 1:
    case 7: return bios::kHome;
    case 4:
    case 8: return bios::kEnd;
    case 2: return kInsert;
    case 3: return kDelete;
    case 5: return bios::kPageUp;
    case 6: return bios::kPageDown;
    default: break;
  }
  // F1 to F12 skip 16 and 22.
  constexpr int kFunctionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int n = 1; n <= 12; ++n)
    if (kFunctionNumbers[n - 1] == number) return FunctionKey(n, ModifierOf(modifier));
  return std::nullopt;
}

// "ESC [ parameters final": the parameters are digits and semicolons.
DecodedInput ControlSequence(std::string_view bytes, bool nothingFollows) {
  std::vector<int> parameters{0};
  for (std::size_t at = 2; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c >= '0' && c <= '9') {
      parameters.back() = std::min(parameters.back() * 10 + (c - '0'), 100000);
    } else if (c == ';') {
      parameters.push_back(0);
    } else if (c >= 0x40 && c <= 0x7E) {
      const std::size_t used = at + 1;
      const int modifier = parameters.size() > 1 ? parameters[1] : 1;
      if (c == '~') {
        const std::optional<KeyCode> key = NumberedKey(parameters[0], modifier);
        return key ? Key(used, *key) : Nothing(used);
      }
      if (c == 't' && parameters.size() == 3 && parameters[0] == 8)
        return {used, TerminalInput{TerminalInput::Kind::kSize, 0, parameters[2], parameters[1]}};
      const std::optional<KeyCode> key = LetterKey(c, modifier);
      return key ? Key(used, *key) : Nothing(used);
    } else if (c < 0x20 || c > 0x7E) {
      return Key(1, bios::kEsc);  // not a sequence after all: the Esc was a key of its own
    }
  }
  return nothingFollows ? Key(1, bios::kEsc) : Nothing(0);
}

// One UTF-8 character; a Polish letter types its Mazovia byte.
DecodedInput Utf8Character(std::string_view bytes, bool nothingFollows) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1) return Nothing(1);  // a stray continuation byte
  if (bytes.size() < length) return nothingFollows ? Nothing(bytes.size()) : Nothing(0);
  char32_t character = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return Nothing(i);
    character = character << 6 | (next & 0x3F);
  }
  const unsigned char mazovia = UnicodeToMazovia(character);
  if (mazovia == '?') return Nothing(length);
  return Key(length, mazovia);
}

}  // namespace

DecodedInput DecodeTerminalInput(std::string_view bytes, bool nothingFollows) {
  if (bytes.empty()) return Nothing(0);
  const char first = bytes[0];
  if (first == kEscape) {
    if (bytes.size() == 1) return nothingFollows ? Key(1, bios::kEsc) : Nothing(0);
    if (bytes[1] == '[') return ControlSequence(bytes, nothingFollows);
    if (bytes[1] == 'O') {
      if (bytes.size() == 2) return nothingFollows ? Key(1, bios::kEsc) : Nothing(0);
      const std::optional<KeyCode> key = LetterKey(bytes[2], 1);
      return key ? Key(3, *key) : Key(1, bios::kEsc);
    }
    return Key(1, bios::kEsc);  // Esc, and the next byte is a key of its own: Esc Esc is two
  }
  switch (first) {
    case 0x03:
    case 0x1C: return {1, TerminalInput{TerminalInput::Kind::kInterrupt}};
    case '\r':
    case '\n': return Key(1, bios::kEnter);
    case '\t': return Key(1, bios::kTab);
    case 0x7F:
    case 0x08: return Key(1, bios::kBackspace);
    default: break;
  }
  const auto byte = static_cast<unsigned char>(first);
  if (byte >= 0x80) return Utf8Character(bytes, nothingFollows);
  if (byte < 0x20) return Nothing(1);
  return Key(1, CharacterKey(first));
}

}  // namespace zoreva
