// A scheme file as the companion meets it: a file name (the input's first line) and its
// bytes. The format is detected as `apply` does; a file that reads is written in every
// writable format, and each of those must read back as the same colours (itermcolors,
// which stores fractions, within one step per component) and be written again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scheme/formats.h"

using namespace zoreva;

static bool WithinOneStep(const ColourSet &a, const ColourSet &b) {
  for (int i = 0; i < kColourCount; ++i) {
    const Rgb x = a.colours[i], y = b.colours[i];
    if (std::abs(x.red - y.red) > 1 || std::abs(x.green - y.green) > 1 ||
        std::abs(x.blue - y.blue) > 1)
      return false;
  }
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string_view fileName = input.substr(0, newline), bytes = input.substr(newline + 1);

  const Result<const SchemeFormat *> format = DetectSchemeFormat(fileName, bytes);
  if (!format) return 0;
  ReadRequest request;
  request.source = fileName;
  const Result<Scheme> scheme = (*format)->read(bytes, request);
  if (!scheme) return 0;
  for (const SchemeFormat *writer : SchemeFormats()) {
    if (!writer->write) continue;
    const std::string written = writer->write(*scheme);
    const Result<Scheme> again = writer->read(written, request);
    if (!again) std::abort();
    if (writer->name == "itermcolors" ? !WithinOneStep(again->set, scheme->set)
                                      : again->set != scheme->set)
      std::abort();
    if (writer->write(*again) != written) std::abort();
  }
  return 0;
}
