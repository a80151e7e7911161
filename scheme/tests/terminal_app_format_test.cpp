// The Mac terminal's settings files: colours archived in sRGB, Display P3, the device and
// calibrated spaces, as binary and XML archives, read as the reference scheme; what is
// written reads back; malformed archives (and binary property lists made to loop or to grow)
// are refused with the line of their <data> and what is wrong.
#include <gtest/gtest.h>

#include <random>

#include "scheme/formats.h"
#include "scheme/formats/property_list.h"
#include "scheme/tests/colour_set_samples.h"

namespace zoreva {

namespace {

const SchemeFormat &Format() { return *FindSchemeFormat("terminal-app"); }

Result<Scheme> Read(std::string_view bytes, std::vector<std::string> *notes = nullptr) {
  ReadRequest request;
  request.source = "Reference.terminal";
  request.notes = notes;
  return Format().read(bytes, request);
}

Rgb Hex(const char *text) { return *ParseHex(text); }

TEST(TerminalAppFormatTest, ArchivedColoursReadInEverySpaceTheTerminalWrites) {
  SchemeRoles roles;
  roles.background = Hex("#101112");
  roles.foreground = Hex("#bdc3c7");
  roles.cursor = Hex("#f7dc6f");
  roles.selectionBackground = Hex("#566573");
  for (const char *path :
       {"terminal-app/reference.terminal", "terminal-app/reference-p3.terminal"}) {
    SCOPED_TRACE(path);
    const std::string bytes = FixtureBytes(path);
    std::vector<std::string> notes;
    const Result<Scheme> scheme = Read(bytes, &notes);
    ASSERT_TRUE(scheme.ok()) << scheme.error().Text();
    EXPECT_EQ(scheme->set, ReferenceScheme());
    EXPECT_EQ(scheme->roles, roles);
    EXPECT_EQ(scheme->name, "Reference");
    EXPECT_TRUE(notes.empty());
    const Result<const SchemeFormat *> detected = DetectSchemeFormat("scheme", bytes);
    ASSERT_TRUE(detected.ok()) << detected.error().Text();
    EXPECT_EQ(*detected, &Format());
  }
  // The calibrated spaces are read as sRGB, with a note; a calibrated grey of 0.5 is #808080.
  std::vector<std::string> notes;
  const Result<Scheme> calibrated = Read(FixtureBytes("terminal-app/calibrated.terminal"), &notes);
  ASSERT_TRUE(calibrated.ok()) << calibrated.error().Text();
  std::array<Rgb, kColourCount> expected = ToAnsiOrder(ReferenceScheme());
  expected[0] = {128, 128, 128};
  EXPECT_EQ(ToAnsiOrder(calibrated->set), expected);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("ANSIBlackColor, ANSIBlueColor"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("calibrated (generic RGB) colour space, read as sRGB"),
            std::string::npos);
}

TEST(TerminalAppFormatTest, WrittenSettingsReadBackWithRoleColoursAndName) {
  std::mt19937 random(20261220);
  for (int round = 0; round < 100; ++round) {
    Scheme scheme;
    scheme.set = RandomColourSet(random);
    scheme.name = round % 2 ? "Ocean & <Deep>" : "";
    const ColourSet roles = RandomColourSet(random);
    scheme.roles.background = roles.colours[0];
    scheme.roles.foreground = roles.colours[1];
    if (round % 3) scheme.roles.cursor = roles.colours[2];
    if (round % 5) scheme.roles.selectionBackground = roles.colours[3];
    const std::string bytes = Format().write(scheme);
    const Result<Scheme> read = Read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().Text() << "\n" << bytes;
    EXPECT_EQ(*read, scheme);
  }
}

// A key given twice in the settings takes the later value, as the platform reads it; an
// unreadable earlier value does not matter.
TEST(TerminalAppFormatTest, AColourGivenTwiceTakesTheLaterOne) {
  Scheme scheme;
  scheme.set = ReferenceScheme();
  std::string text = Format().write(scheme);
  const std::string later = FindSchemeFormat("terminal-app")->write(Scheme{"", {}, {}});
  const std::size_t black = text.find("<key>ANSIBlackColor</key>");
  text.insert(black, "<key>ANSIRedColor</key>\n<string>not a colour</string>\n");
  const std::size_t end = text.rfind("</dict>");
  const std::size_t red = later.find("<key>ANSIRedColor</key>");
  text.insert(end, later.substr(red, later.find("</data>", red) + 7 - red) + "\n");
  const Result<Scheme> read = Read(text);
  ASSERT_TRUE(read.ok()) << read.error().Text();
  std::array<Rgb, kColourCount> expected = ToAnsiOrder(ReferenceScheme());
  expected[1] = {0, 0, 0};
  EXPECT_EQ(ToAnsiOrder(read->set), expected);
}

// A binary property list from its objects' bytes, object 0 at the top, one-byte references.
std::string BinaryPlist(const std::vector<std::string> &objects) {
  std::string bytes = "bplist00", table;
  for (const std::string &object : objects) {
    table += static_cast<char>(bytes.size());
    bytes += object;
  }
  const std::size_t tableOffset = bytes.size();
  bytes += table;
  bytes += std::string(6, '\0') + '\x01' + '\x01';
  for (std::uint64_t value :
       {std::uint64_t{objects.size()}, std::uint64_t{0}, std::uint64_t{tableOffset}})
    for (int i = 7; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

PlistValue Value(PlistValue::Kind kind, std::int64_t integer = 0, std::string bytes = "") {
  PlistValue value;
  value.kind = kind;
  value.integer = integer;
  value.bytes = std::move(bytes);
  return value;
}

// A keyed archive whose root object has these entries and the given class.
std::string Archive(std::vector<PlistEntry> root, std::string className = "NSColor") {
  using Kind = PlistValue::Kind;
  root.emplace_back("$class", Value(Kind::kUid, 2));
  PlistValue objects = Value(Kind::kArray), rootObject = Value(Kind::kDict),
             classInfo = Value(Kind::kDict), top = Value(Kind::kDict), archive = Value(Kind::kDict);
  rootObject.entries = std::move(root);
  classInfo.entries = {{"$classname", Value(Kind::kString, 0, className)}};
  objects.items = {Value(Kind::kString, 0, "$null"), rootObject, classInfo};
  top.entries = {{"root", Value(Kind::kUid, 1)}};
  archive.entries = {{"$archiver", Value(Kind::kString, 0, "NSKeyedArchiver")},
                     {"$objects", objects},
                     {"$top", top}};
  return WriteBinaryPlist(archive);
}

std::string DeviceRgb(std::string components, std::int64_t space = 2) {
  return Archive({{"NSColorSpace", Value(PlistValue::Kind::kInteger, space)},
                  {"NSRGB", Value(PlistValue::Kind::kData, 0, std::move(components))}});
}

// The written reference scheme with ANSIRedColor's <data> holding `archive` (or `element`
// in its place), and the line of that element.
std::pair<std::string, int> WithRed(const std::string &archive, std::string element = "") {
  Scheme scheme;
  scheme.set = ReferenceScheme();
  std::string text = Format().write(scheme);
  const std::size_t key = text.find("<key>ANSIRedColor</key>");
  const std::size_t start = text.find("<data>", key), end = text.find("</data>", key) + 7;
  if (element.empty()) element = "<data>" + EncodeBase64(archive) + "</data>";
  text.replace(start, end - start, element);
  return {text, 1 + static_cast<int>(std::count(text.begin(), text.begin() + start, '\n'))};
}

TEST(TerminalAppFormatTest, MalformedArchivesAreRefusedWithTheLineOfTheirData) {
  using Kind = PlistValue::Kind;
  const std::string valid = DeviceRgb("0.5 0.5 0.5");
  std::string badTop = valid;
  badTop[badTop.size() - 9] = 100;  // the top object's number, beyond the objects
  std::string badOffset = valid;
  badOffset[badOffset.size() - 33] = static_cast<char>(0xF0);  // the last object's offset
  // An array holding itself, and arrays each holding the next twice, 24 deep.
  const std::string loop = BinaryPlist({std::string("\xA1\x00", 2)});
  std::vector<std::string> doubling;
  for (int i = 0; i < 24; ++i)
    doubling.push_back({'\xA2', static_cast<char>(i + 1), static_cast<char>(i + 1)});
  doubling.push_back("\x08");
  const struct {
    std::string archive, element, message;
  } cases[] = {
      {"", "<data>not*base64</data>", "<data> that is not base64"},
      {"", "<string>red</string>",
       "ANSIRedColor must be a <data> holding an archived colour, not a <string>"},
      {"\x04\x0bstreamtyped\x81\xe8\x03", "", "ANSIRedColor: an archive of the older unkeyed kind"},
      {"colour", "", "ANSIRedColor: not an archived colour"},
      {valid.substr(0, 30), "", "no \"bplist00\" header and trailer"},
      {badTop, "", "a binary property list whose trailer does not fit it"},
      {badOffset, "", "an object outside it"},
      {loop, "", "values nested more than 32 deep"},
      {BinaryPlist(doubling), "", "more values than a scheme file has"},
      {BinaryPlist({std::string("\xD1\x01\x01", 3), "\x10\x05"}), "",
       "a dictionary key that is not a string"},
      {BinaryPlist({"\x5F\x10"}), "", "a malformed length"},
      {BinaryPlist({"\x77"}), "", "a malformed object (marker 0x77)"},
      {WriteBinaryPlist(Value(Kind::kArray)), "", "not a keyed archive (no $objects and $top)"},
      {Archive({{"NSName", Value(Kind::kString, 0, "Menlo")}}, "NSFont"), "",
       "ANSIRedColor: the archived object is not a colour"},
      {Archive({{"NSRGB", Value(Kind::kData, 0, "0 0 0")}}), "", "a colour without NSColorSpace"},
      {DeviceRgb("0.5 0.5"), "", "a colour whose NSRGB is not three numbers from 0 to 1"},
      {DeviceRgb("0.5 0.5 1.5"), "", "NSRGB is not three numbers from 0 to 1"},
      {DeviceRgb("0.5 0.5 0.5 1 1"), "", "NSRGB is not three numbers"},
      {DeviceRgb("0.5,0.5,0.5"), "", "NSRGB is not three numbers"},
      {DeviceRgb("0.5", 4), "", "a grey whose NSWhite is not a number"},
      {DeviceRgb("0 0 0 1", 5), "", "a CMYK colour, which is not read"},
      {DeviceRgb("", 6), "", "a named colour of a catalog, which is not read"},
      {DeviceRgb("", 9), "", "the colour space numbered 9, which is not read"},
      {Archive({{"NSColorSpace", Value(Kind::kInteger, 1)},
                {"NSComponents", Value(Kind::kData, 0, "1 0")},
                {"NSCustomColorSpace", Value(Kind::kUid, 0)}}),
       "", "a colour whose NSRGB is not three numbers"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    const auto [text, line] = WithRed(c.archive, c.element);
    const Result<Scheme> scheme = Read(text);
    ASSERT_FALSE(scheme.ok());
    EXPECT_EQ(scheme.error().source, "Reference.terminal");
    EXPECT_EQ(scheme.error().line, line);
    EXPECT_NE(scheme.error().message.find(c.message), std::string::npos) << scheme.error().message;
  }
}

TEST(TerminalAppFormatTest, MalformedSettingsFilesAreRefusedWithTheirLine) {
  Scheme scheme;
  scheme.set = ReferenceScheme();
  const std::string written = Format().write(scheme);
  std::string missing = written;
  const std::size_t key = missing.find("<key>ANSIBrightYellowColor</key>");
  missing.erase(key, missing.find("</data>", key) + 7 - key);
  const struct {
    std::string bytes;
    int line;
    std::string message;
  } cases[] = {
      {missing, 0, "1 of the 16 colours is missing: ANSIBrightYellowColor (bright yellow)"},
      {"<plist><array/></plist>", 1, "a settings file's <plist> holds one <dict>"},
      {"<plist><dict><key>x</key></dict></plist>", 1, "<key>x</key> has no value"},
      {"<plist>\n<dict><key>x</key><integer>1.5</integer></dict></plist>", 2,
       "<integer>1.5</integer> is not a whole number"},
      {"<plist><dict>\n<key>x</key>\n<data>", 3, "not valid XML"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    const Result<Scheme> read = Read(c.bytes);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().line, c.line);
    EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
  }
}

}  // namespace

}  // namespace zoreva
