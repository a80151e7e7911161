// The body of a scheme reader's fuzz target: any bytes are read without a crash, an
// exception or a hang; what reads as a scheme and can be written reads back as the same
// colours, and what was written is written again unchanged (its name and role colours too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scheme/formats.h"

namespace zoreva {

inline int FuzzSchemeReader(const SchemeFormat &format, const std::uint8_t *data,
                            std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  format.looksLike(bytes);
  ReadRequest request;
  request.source = "fuzz";
  const Result<Scheme> scheme = format.read(bytes, request);
  if (!scheme.ok() || !format.write) return 0;
  const std::string written = format.write(*scheme);
  const Result<Scheme> again = format.read(written, request);
  if (!again.ok() || again->set != scheme->set) std::abort();
  if (format.write(*again) != written) std::abort();
  if (!format.looksLike(written)) std::abort();
  return 0;
}

}  // namespace zoreva
