// Reads a packed dialog image as a host's dialog engine does: the header's counts, the
// dialog record and the control records, never past the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zoreva {

struct DialogImageRecord {
  std::size_t offset = 0;  // first byte, from the start of the image
  std::size_t length = 0;
  std::uint16_t kind = 0, command = 0, flags = 0, hotKey = 0;
  std::uint16_t x = 0, y = 0, width = 0, height = 0;
  std::string text;  // plain records only
  // Number fields only: the two words after the kind, words 32 and 34, and the bounds.
  std::uint16_t fieldWordA = 0, fieldWordB = 0, fieldWordC = 0, fieldWordD = 0;
  std::int16_t lowest = 0, highest = 0;
};

struct DialogImage {
  std::uint32_t bytesAfterFirstCount = 0;
  std::uint16_t bytesAfterControlCount = 0;
  std::uint16_t controlCount = 0;
  DialogImageRecord dialog;
  std::vector<DialogImageRecord> controls;
};

constexpr std::uint16_t kDialogKindButton = 0;
constexpr std::uint16_t kDialogKindLabel = 3;
constexpr std::uint16_t kDialogKindText = 4;
constexpr std::uint16_t kDialogKindNumberField = 5;
constexpr std::uint16_t kDialogKindList = 6;
constexpr std::uint16_t kDialogKindDialog = 0xFFFF;
constexpr std::size_t kNumberFieldRecordSize = 45;

// Parses exactly `size` bytes. On failure answers nothing and says why in `error`.
std::optional<DialogImage> ParseDialogImage(const unsigned char *bytes, std::size_t size,
                                            std::string *error);

// The size an image claims for itself (its first count plus 4), read from its first 4 bytes.
std::size_t DialogImageClaimedSize(const unsigned char *bytes);

}  // namespace zoreva
