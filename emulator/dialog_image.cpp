#include "emulator/dialog_image.h"

namespace zoreva {

namespace {

std::uint16_t Word(const unsigned char *at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

bool Fail(std::string *error, const std::string &why) {
  if (error) *error = why;
  return false;
}

// The seven words every record has: command, flags, hot key, x, y, width, height.
void ReadPlacement(const unsigned char *at, DialogImageRecord &record) {
  record.command = Word(at);
  record.flags = Word(at + 2);
  record.hotKey = Word(at + 4);
  record.x = Word(at + 6);
  record.y = Word(at + 8);
  record.width = Word(at + 10);
  record.height = Word(at + 12);
}

// Reads one record at `offset`; on success advances `offset` past it.
bool ReadRecord(const unsigned char *bytes, std::size_t size, std::size_t &offset,
                DialogImageRecord &record, std::string *error) {
  const std::string where = "record at offset " + std::to_string(offset);
  if (size - offset < 2) return Fail(error, where + ": no room for its kind");
  record.offset = offset;
  record.kind = Word(bytes + offset);
  const unsigned char *at = bytes + offset;
  if (record.kind == kDialogKindNumberField) {
    if (size - offset < kNumberFieldRecordSize)
      return Fail(error, where + ": number field cut short");
    record.fieldWordA = Word(at + 2);
    record.fieldWordB = Word(at + 4);
    ReadPlacement(at + 6, record);
    record.fieldWordC = Word(at + 32);
    record.fieldWordD = Word(at + 34);
    record.lowest = static_cast<std::int16_t>(Word(at + 40));
    record.highest = static_cast<std::int16_t>(Word(at + 42));
    if (at[44] != 0) return Fail(error, where + ": number field without its closing zero");
    record.length = kNumberFieldRecordSize;
  } else {
    constexpr std::size_t kFixed = 20;
    if (size - offset < kFixed + 1) return Fail(error, where + ": record cut short");
    ReadPlacement(at + 2, record);
    std::size_t end = offset + kFixed;
    while (end < size && bytes[end] != 0) ++end;
    if (end == size) return Fail(error, where + ": text without its terminating zero");
    record.text.assign(reinterpret_cast<const char *>(bytes + offset + kFixed),
                       end - offset - kFixed);
    record.length = end + 1 - offset;
  }
  offset += record.length;
  return true;
}

}  // namespace

std::size_t DialogImageClaimedSize(const unsigned char *bytes) {
  const std::uint32_t count =
      static_cast<std::uint32_t>(Word(bytes)) | static_cast<std::uint32_t>(Word(bytes + 2)) << 16;
  return static_cast<std::size_t>(count) + 4;
}

std::optional<DialogImage> ParseDialogImage(const unsigned char *bytes, std::size_t size,
                                            std::string *error) {
  DialogImage image;
  if (size < 8) {
    Fail(error, "image shorter than its 8-byte header");
    return std::nullopt;
  }
  image.bytesAfterFirstCount = static_cast<std::uint32_t>(DialogImageClaimedSize(bytes) - 4);
  image.bytesAfterControlCount = Word(bytes + 4);
  image.controlCount = Word(bytes + 6);
  if (image.bytesAfterFirstCount != size - 4) {
    Fail(error, "first count " + std::to_string(image.bytesAfterFirstCount) + " does not match " +
                    std::to_string(size - 4) + " bytes after it");
    return std::nullopt;
  }
  if (image.bytesAfterControlCount != size - 8) {
    Fail(error, "second count " + std::to_string(image.bytesAfterControlCount) +
                    " does not match " + std::to_string(size - 8) + " bytes of records");
    return std::nullopt;
  }
  std::size_t offset = 8;
  if (!ReadRecord(bytes, size, offset, image.dialog, error)) return std::nullopt;
  if (image.dialog.kind != kDialogKindDialog) {
    Fail(error, "first record is not the dialog record");
    return std::nullopt;
  }
  for (int i = 0; i < image.controlCount; ++i) {
    DialogImageRecord control;
    if (!ReadRecord(bytes, size, offset, control, error)) return std::nullopt;
    if (control.kind == kDialogKindDialog) {
      Fail(error, "a second dialog record at offset " + std::to_string(control.offset));
      return std::nullopt;
    }
    image.controls.push_back(control);
  }
  if (offset != size) {
    Fail(error, std::to_string(size - offset) + " bytes left after the last control record");
    return std::nullopt;
  }
  return image;
}

}  // namespace zoreva
