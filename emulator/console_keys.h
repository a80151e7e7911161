// The key codes of the Windows console's key events, for the host's terminal on Windows.
#pragma once

#include <cstdint>
#include <optional>

#include "emulator/keys.h"

namespace zoreva {

// A console key-down event; nothing for keys that make no code alone (Shift, Ctrl, Alt).
std::optional<KeyCode> KeyFromConsoleEvent(std::uint16_t virtualKey, std::uint16_t scanCode,
                                           char character, std::uint32_t controlKeyState);

}  // namespace zoreva
