// What a terminal's input bytes mean: keys as PC BIOS codes, the terminal's size reports
// and the interrupt keys. Under wine the host reads these bytes itself (tools/run-host.sh
// hands it the terminal in raw mode), because wine's console keeps only the key sequences
// it knows and joins an Esc that comes right before another to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "emulator/keys.h"

namespace zoreva {

struct TerminalInput {
  enum class Kind {
    kKey,
    kSize,       // "ESC [ 8 ; rows ; columns t", as terminals report their size
    kInterrupt,  // Ctrl-C, or Ctrl-\ (the terminal's Ctrl-Break)
  };
  Kind kind = Kind::kKey;
  KeyCode key = 0;
  int columns = 0, rows = 0;
};

struct DecodedInput {
  std::size_t used = 0;                // bytes taken; 0: the bytes so far begin a sequence
  std::optional<TerminalInput> input;  // nothing for bytes that mean no key
};

// Decodes the first input at the start of `bytes`. An escape sequence that is not complete
// yet takes nothing, unless `nothingFollows` says no more bytes came in time: then its Esc
// is the Esc key alone.
DecodedInput DecodeTerminalInput(std::string_view bytes, bool nothingFollows);

}  // namespace zoreva
