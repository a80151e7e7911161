#include "scheme/formats/found_colours.h"

namespace zoreva {

Result<ColourSet> ColourSetFromFound(const FoundColours &found, const std::string &source, int line,
                                     const std::function<std::string(int ansi)> &label) {
  std::array<Rgb, kColourCount> ansi;
  std::string missing;
  int missingCount = 0;
  for (int index = 0; index < kColourCount; ++index) {
    if (found[index]) {
      ansi[index] = *found[index];
      continue;
    }
    missing += (missing.empty() ? "" : ", ") + label(index) + " (" +
               std::string(AnsiColourName(index)) + ")";
    ++missingCount;
  }
  if (missingCount > 0)
    return Error{source, line,
                 std::to_string(missingCount) + " of the 16 colours " +
                     (missingCount == 1 ? "is" : "are") + " missing: " + missing};
  return FromAnsiOrder(ansi);
}

}  // namespace zoreva
