// PC BIOS key codes (scan code in the high byte, character in the low byte): the names a
// key script uses and the translation of a console key event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoreva {

using KeyCode = std::uint16_t;

namespace bios {
constexpr KeyCode kEsc = 0x011B;
constexpr KeyCode kEnter = 0x1C0D;
constexpr KeyCode kTab = 0x0F09;
constexpr KeyCode kShiftTab = 0x0F00;
constexpr KeyCode kBackspace = 0x0E08;
constexpr KeyCode kUp = 0x4800;
constexpr KeyCode kDown = 0x5000;
constexpr KeyCode kLeft = 0x4B00;
constexpr KeyCode kRight = 0x4D00;
constexpr KeyCode kPageUp = 0x4900;
constexpr KeyCode kPageDown = 0x5100;
constexpr KeyCode kHome = 0x4700;
constexpr KeyCode kEnd = 0x4F00;
constexpr KeyCode kShiftF11 = 0x8700;
constexpr KeyCode kTaken = 0xFFFF;
}  // namespace bios

// Function key n (1 to 12), plain or with Shift, Ctrl or Alt.
enum class KeyModifier { kNone, kShift, kCtrl, kAlt };
KeyCode FunctionKey(int n, KeyModifier modifier = KeyModifier::kNone);

// A printable character with the scan code of its key on a US keyboard.
KeyCode CharacterKey(char character);

// "F3", "S-F11", "C-F2", "A-F1", "Up", "PgDn", "Tab", "S-Tab", "Enter", "Esc", "BSpace",
// "Space", "Minus", "0x8700" or a single printable character.
std::optional<KeyCode> KeyFromName(std::string_view name);

// The name KeyFromName takes for the code: "S-F11", "Home", "k"; "0x1234" for the others.
std::string KeyName(KeyCode key);
// The names of the keys that are neither function keys nor characters, as KeyFromName reads
// them ("Esc", "PgDn", ...).
std::vector<std::string_view> NamedKeyNames();

// A whole script: names separated by blanks. On a bad name answers nothing and names it.
std::optional<std::vector<KeyCode>> KeysFromScript(std::string_view script, std::string *error);

// The character a key types (its low byte), or 0 for keys that type none.
inline char KeyCharacter(KeyCode key) { return static_cast<char>(key & 0xFF); }

}  // namespace zoreva
