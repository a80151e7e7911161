// The editor dialog's image as the host's dialog engine reads it, record by record.
#include <cstring>
#include <string_view>

#include "emulator/dialog_image.h"
#include "plugin/tests/support/plugin_fixture.h"

using namespace zoreva;

namespace {

constexpr std::size_t kImageSize = 809;
constexpr u16 kShiftF11 = 0x8700;

struct ExpectedRecord {
  std::size_t offset, length;
  u16 kind, command, flags, hotKey, x, y, width, height;
  std::string_view text;
};

// The dialog record first, then the 20 controls in image order. Texts in the Mazovia code
// page: 0x92 l-stroke, 0x9E s-acute, 0x8D c-acute, 0xA2 o-acute.
const ExpectedRecord kExpectedRecords[] = {
    {8, 40, 0xFFFF, 0x0001, 0x0000, 0x0000, 0, 0, 52, 22, "Modyfikacja kolor\xA2w"},
    {48, 29, 3, 0xFFFF, 0x0000, 0x004B, 2, 2, 20, 1, "~K~olor:"},
    {77, 144, 6, 0xFFFF, 0x0100, 0x0000, 2, 3, 24, 16,
     "BLACK\nBLUE\nGREEN\nCYAN\nRED\nMAGENTA\nBROWN\nLIGHTGRAY\nDARKGRAY\nLIGHTBLUE\nGHTGREEN\n"
     "LIGHTCYAN\nLIGHTRED\nLIGHTMAGENTA\nYELLOW\nWHITE\n"},
    {221, 26, 0, 0x3C00, 0x0100, 0x3C00, 28, 3, 5, 1,
     "\x05"
     "F2\x01-"},
    {247, 41, 3, 0xFFFF, 0x0000, 0x0000, 28, 2, 20, 1,
     "Sk\x92"
     "adowa czerwona R:"},
    {288, 45, 5, 0xFFFF, 0x0500, 0x0000, 35, 3, 7, 1, ""},
    {333, 26, 0, 0x3D00, 0x0100, 0x3D00, 44, 3, 5, 1,
     "\x05"
     "F3\x01+"},
    {359, 26, 0, 0x3E00, 0x0100, 0x3E00, 28, 6, 5, 1,
     "\x05"
     "F4\x01-"},
    {385, 40, 3, 0xFFFF, 0x0000, 0x0000, 28, 5, 20, 1,
     "Sk\x92"
     "adowa zielona G:"},
    {425, 45, 5, 0xFFFF, 0x0500, 0x0000, 35, 6, 7, 1, ""},
    {470, 26, 0, 0x3F00, 0x0100, 0x3F00, 44, 6, 5, 1,
     "\x05"
     "F5\x01+"},
    {496, 26, 0, 0x4000, 0x0100, 0x4000, 28, 9, 5, 1,
     "\x05"
     "F6\x01-"},
    {522, 42, 3, 0xFFFF, 0x0000, 0x0000, 28, 8, 21, 1,
     "Sk\x92"
     "adowa niebieska B:"},
    {564, 45, 5, 0xFFFF, 0x0500, 0x0000, 35, 9, 7, 1, ""},
    {609, 26, 0, 0x4100, 0x0100, 0x4100, 44, 9, 5, 1,
     "\x05"
     "F7\x01+"},
    {635, 26, 0, 0x4200, 0x0100, 0x4200, 28, 12, 5, 1,
     "\x05"
     "F8\x01-"},
    {661, 28, 4, 0xFFFF, 0x0000, 0x0000, 35, 12, 7, 1, "Jasno\x9E\x8D"},
    {689, 26, 0, 0x4300, 0x0100, 0x4300, 44, 12, 5, 1,
     "\x05"
     "F9\x01+"},
    {715, 35, 0, 0x4400, 0x0100, 0x4400, 30, 15, 15, 1,
     "\x05"
     "F10\x01 Domy\x9Elne"},
    {750, 30, 0, 0x8500, 0x0100, 0x8500, 30, 17, 15, 1,
     "\x05"
     "F11\x01 LCD"},
    {780, 29, 0, 0x5001, 0x0004, 0x8600, 30, 19, 15, 1,
     "\x05"
     "F12\x01 OK"},
};

// A number field's 45 bytes; byte 14 is its row.
constexpr unsigned char kNumberFieldBytes[45] = {
    0x05, 0x00, 0x28, 0x00, 0x05, 0x00, 0xFF, 0xFF, 0x00, 0x05, 0x00, 0x00, 0x23, 0x00, 0x00,
    0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x80, 0xFF, 0x7F, 0x00,
};
constexpr std::size_t kNumberFieldRowByte = 14;

std::vector<unsigned char> BytesAt(const unsigned char *image) {
  return std::vector<unsigned char>(image, image + kImageSize);
}

void ExpectRecord(const DialogImageRecord &actual, const ExpectedRecord &expected,
                  const std::vector<unsigned char> &bytes) {
  SCOPED_TRACE("record at offset " + std::to_string(expected.offset));
  EXPECT_EQ(actual.offset, expected.offset);
  EXPECT_EQ(actual.length, expected.length);
  EXPECT_EQ(actual.kind, expected.kind);
  EXPECT_EQ(actual.command, expected.command);
  EXPECT_EQ(actual.flags, expected.flags);
  EXPECT_EQ(actual.hotKey, expected.hotKey);
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  if (expected.kind == 5) {
    EXPECT_EQ(actual.fieldWordA, 0x0028);
    EXPECT_EQ(actual.fieldWordB, 0x0005);
    EXPECT_EQ(actual.fieldWordC, 6);
    EXPECT_EQ(actual.fieldWordD, 1);
    EXPECT_EQ(actual.lowest, -32767);
    EXPECT_EQ(actual.highest, 32767);
    // Every byte, the ones the reader skips included; the three fields differ only in y.
    unsigned char field[45];
    std::memcpy(field, kNumberFieldBytes, sizeof field);
    field[kNumberFieldRowByte] = static_cast<unsigned char>(expected.y);
    ASSERT_LE(expected.offset + sizeof field, bytes.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + expected.offset,
                                         bytes.begin() + expected.offset + sizeof field),
              std::vector<unsigned char>(field, field + sizeof field));
  } else {
    EXPECT_EQ(actual.text, expected.text);
    ASSERT_LE(expected.offset + expected.length, bytes.size());
    for (std::size_t i = 16; i < 20; ++i)
      EXPECT_EQ(bytes[expected.offset + i], 0) << "reserved byte " << i;
    EXPECT_EQ(bytes[expected.offset + expected.length - 1], 0) << "closing zero";
  }
}

void ExpectImageFollowsLayout(const std::vector<unsigned char> &bytes) {
  ASSERT_EQ(bytes.size(), kImageSize);
  const std::vector<unsigned char> header(bytes.begin(), bytes.begin() + 8);
  EXPECT_EQ(header, (std::vector<unsigned char>{0x25, 0x03, 0x00, 0x00, 0x21, 0x03, 0x14, 0x00}));
  std::string error;
  const std::optional<DialogImage> image = ParseDialogImage(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->bytesAfterFirstCount, 805u);
  EXPECT_EQ(image->bytesAfterControlCount, 801u);
  EXPECT_EQ(image->controlCount, 20u);
  ExpectRecord(image->dialog, kExpectedRecords[0], bytes);
  ASSERT_EQ(image->controls.size(), 20u);
  for (std::size_t i = 0; i < image->controls.size(); ++i)
    ExpectRecord(image->controls[i], kExpectedRecords[i + 1], bytes);
  const DialogImageRecord &last = image->controls.back();
  EXPECT_EQ(last.offset + last.length, kImageSize);
}

class EditorTemplateTest : public PluginTest {
 protected:
  void StartPlugin(bool inspectionBuild) {
    host.LoadPlugin(inspectionBuild);
    ASSERT_EQ(host.Start(), 0);
    host.calls.clear();
  }
};

TEST_F(EditorTemplateTest, ImageInModuleStorageFollowsTheLayoutRecordByRecord) {
  host.LoadPlugin(true);
  ExpectImageFollowsLayout(BytesAt(host.inspect->editorTemplate));
}

TEST_F(EditorTemplateTest, ImageHandedToTheDialogOnShiftF11FollowsTheLayout) {
  StartPlugin(false);
  ASSERT_EQ(host.PressKey(kShiftF11), 0xFFFF);
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  const DialogRun &run = host.dialogRuns[0];
  ExpectImageFollowsLayout(run.imageBytes);
  EXPECT_EQ(BytesAt(static_cast<const unsigned char *>(run.image)), run.imageBytes);
}

TEST_F(EditorTemplateTest, EveryOpeningGetsTheSameImageAtTheSameAddressUnchanged) {
  StartPlugin(true);
  const std::vector<unsigned char> before = BytesAt(host.inspect->editorTemplate);
  host.dialogScript = {SelectColour(9),       DialogEvent(4),     TypeInto(1, 300),
                       WorkButton(0x3C00),    WorkButton(0x4300), WorkButton(0x8500),
                       WorkButton(0x4400),    WorkButton(0x5001), DialogEvent(0xFFFE),
                       DialogEvent(7, 0x3C00)};
  host.PressKey(kShiftF11);
  host.PressKey(kShiftF11);
  host.Stop();  // the filter stays registered after a stop
  host.PressKey(kShiftF11);
  ASSERT_EQ(host.dialogRuns.size(), 3u);
  for (const DialogRun &run : host.dialogRuns) {
    EXPECT_EQ(run.image, host.inspect->editorTemplate);
    EXPECT_EQ(run.imageBytes, before);
  }
  EXPECT_EQ(BytesAt(host.inspect->editorTemplate), before);
}

TEST_F(EditorTemplateTest, DataControlsAreTheListThenTheRedGreenAndBlueFields) {
  host.LoadPlugin(true);
  const std::vector<unsigned char> bytes = BytesAt(host.inspect->editorTemplate);
  std::string error;
  const std::optional<DialogImage> image = ParseDialogImage(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(image) << error;
  std::vector<std::size_t> dataControls;  // 1-based record numbers
  for (std::size_t i = 0; i < image->controls.size(); ++i)
    if (image->controls[i].kind == kDialogKindList ||
        image->controls[i].kind == kDialogKindNumberField)
      dataControls.push_back(i + 1);
  ASSERT_EQ(dataControls, (std::vector<std::size_t>{2, 5, 9, 13}));
  EXPECT_EQ(image->controls[1].kind, kDialogKindList);
  // Each field sits one row below the caption that names its component.
  const char *captionEnds[] = {"R:", "G:", "B:"};
  for (int component = 0; component < 3; ++component) {
    const DialogImageRecord &field = image->controls[dataControls[component + 1] - 1];
    const DialogImageRecord &caption = image->controls[dataControls[component + 1] - 2];
    EXPECT_EQ(caption.kind, kDialogKindLabel);
    EXPECT_TRUE(caption.text.ends_with(captionEnds[component])) << caption.text;
    EXPECT_EQ(field.y, caption.y + 1);
  }
}

}  // namespace
