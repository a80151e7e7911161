// Gathers the 16 colours of a scheme as a reader finds them, each with the line it came
// from: a colour given twice with the same value is accepted, with two different values
// refused (naming both lines), and the set is complete only when all 16 are there (else the
// missing ones are named with the format's own keys).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "common/result.h"
#include "scheme/colour_set.h"
#include "scheme/formats.h"

namespace zoreva {

class ColourCollector {
 public:
  // keyName(slot) names a slot the way the format does: "color3 (yellow)".
  ColourCollector(std::string source, std::function<std::string(int slot)> keyName);

  Status Add(int slot, Rgb colour, int line);
  // The 16 colours in slot order, or an error naming every missing slot.
  Result<std::array<Rgb, kColourCount>> Finish() const;
  // The same for formats whose slots are the ANSI indices.
  Result<ColourSet> FinishAnsi() const;

  const std::string &Source() const { return source_; }

 private:
  std::string source_;
  std::function<std::string(int)> keyName_;
  std::array<Rgb, kColourCount> colours_{};
  std::array<int, kColourCount> lines_{};  // 0 while a slot is empty
  std::array<bool, kColourCount> given_{};
};

// "color3 (yellow)" for ANSI index 3 with the prefix "color"; `firstNumber` is what the
// format calls ANSI index 0 (gogh counts from 1).
std::string AnsiKeyName(std::string_view prefix, int ansi, int firstNumber = 0, int digits = 1);

// Tells the user that a role colour (background, cursor, ...) was not read because its value is
// not in a form we read: "file:12: cursor "red" is passed over: only #rrggbb colours are read".
void NotePassedOverRole(const ReadRequest &request, int line, std::string_view key,
                        std::string_view value);

}  // namespace zoreva
