// Values as the host stores them in its settings file, read the same way by the host
// emulator and the scheme companion.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zoreva {

// A value read strictly as a 32-bit signed decimal: optional blanks around it, an optional
// sign, digits, nothing else, within range.
std::optional<std::int32_t> ParseDecimalValue(std::string_view text);

}  // namespace zoreva
