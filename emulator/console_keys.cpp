#include "emulator/console_keys.h"

#include <windows.h>

namespace zoreva {

std::optional<KeyCode> KeyFromConsoleEvent(std::uint16_t virtualKey, std::uint16_t scanCode,
                                           char character, std::uint32_t controlKeyState) {
  if (virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU ||
      virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK)
    return std::nullopt;
  const bool shift = controlKeyState & SHIFT_PRESSED;
  const bool ctrl = controlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
  const bool alt = controlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12) {
    const KeyModifier modifier = alt     ? KeyModifier::kAlt
                                 : ctrl  ? KeyModifier::kCtrl
                                 : shift ? KeyModifier::kShift
                                         : KeyModifier::kNone;
    return FunctionKey(virtualKey - VK_F1 + 1, modifier);
  }
  switch (virtualKey) {
    case VK_UP: return bios::kUp;
    case VK_DOWN: return bios::kDown;
    case VK_LEFT: return bios::kLeft;
    case VK_RIGHT: return bios::kRight;
    case VK_PRIOR: return bios::kPageUp;
    case VK_NEXT: return bios::kPageDown;
    case VK_HOME: return bios::kHome;
    case VK_END: return bios::kEnd;
    case VK_ESCAPE: return bios::kEsc;
    case VK_RETURN: return bios::kEnter;
    case VK_BACK: return bios::kBackspace;
    case VK_TAB: return shift ? bios::kShiftTab : bios::kTab;
    default: break;
  }
  if (character == 0) return std::nullopt;
  const KeyCode known = CharacterKey(character);
  if (known >> 8) return known;
  return static_cast<KeyCode>((scanCode & 0xFF) << 8 | static_cast<unsigned char>(character));
}

}  // namespace zoreva
