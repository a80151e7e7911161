#include "scheme/formats/colour_collector.h"

#include <cstdio>

namespace zoreva {

ColourCollector::ColourCollector(std::string source, std::function<std::string(int)> keyName)
    : source_(std::move(source)), keyName_(std::move(keyName)) {}

Status ColourCollector::Add(int slot, Rgb colour, int line) {
  if (given_[slot] && colours_[slot] != colour)
    return Error{source_, line,
                 keyName_(slot) +
                     " is given twice with different values: " + ToHex(colours_[slot]) +
                     " on line " + std::to_string(lines_[slot]) + ", " + ToHex(colour) + " here"};
  if (!given_[slot]) lines_[slot] = line;
  given_[slot] = true;
  colours_[slot] = colour;
  return Done{};
}

Result<std::array<Rgb, kColourCount>> ColourCollector::Finish() const {
  std::string missing;
  int count = 0;
  for (int slot = 0; slot < kColourCount; ++slot)
    if (!given_[slot]) {
      missing += (missing.empty() ? "" : ", ") + keyName_(slot);
      ++count;
    }
  if (count > 0)
    return Error{source_, 0,
                 std::to_string(count) + " of the 16 colours " + (count == 1 ? "is" : "are") +
                     " missing: " + missing};
  return colours_;
}

Result<ColourSet> ColourCollector::FinishAnsi() const {
  Result<std::array<Rgb, kColourCount>> ansi = Finish();
  if (!ansi) return ansi.error();
  return FromAnsiOrder(*ansi);
}

void NotePassedOverRole(const ReadRequest &request, int line, std::string_view key,
                        std::string_view value) {
  if (!request.notes) return;
  request.notes->push_back(request.source + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
                           std::string(key) + " " + std::string(value) +
                           " is passed over: only #rrggbb colours are read");
}

std::string AnsiKeyName(std::string_view prefix, int ansi, int firstNumber, int digits) {
  char number[8];
  std::snprintf(number, sizeof number, "%0*d", digits, ansi + firstNumber);
  return std::string(prefix) + number + " (" + std::string(AnsiColourName(ansi)) + ")";
}

}  // namespace zoreva
