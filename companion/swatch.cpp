#include "companion/swatch.h"

namespace zoreva {

std::string Swatch(Rgb colour) {
  return "\x1b[48;2;" + std::to_string(colour.red) + ';' + std::to_string(colour.green) + ';' +
         std::to_string(colour.blue) + "m    \x1b[0m";
}

}  // namespace zoreva
