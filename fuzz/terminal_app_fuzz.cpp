#include "fuzz/scheme_reader_fuzz.h"
#include "scheme/formats/format_list.h"

using namespace zoreva;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzSchemeReader(kTerminalAppFormat, data, size);
}
