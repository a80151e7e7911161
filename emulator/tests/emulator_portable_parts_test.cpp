// The host emulator's portable parts: the Mazovia code page, the key names and the
// terminal's input bytes. Built natively (plain and under ASan and UBSan) and under wine.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "emulator/keys.h"
#include "emulator/mazovia.h"
#include "emulator/terminal_input.h"

namespace zoreva {

namespace {

TEST(MazoviaTest, PolishLettersComeOutAsTheirUnicodeCharacters) {
  const struct {
    unsigned char byte;
    char32_t character;
  } letters[] = {{0x86, U'ą'}, {0x8D, U'ć'}, {0x8F, U'Ą'}, {0x90, U'Ę'}, {0x91, U'ę'},
                 {0x92, U'ł'}, {0x95, U'Ć'}, {0x98, U'Ś'}, {0x9C, U'Ł'}, {0x9E, U'ś'},
                 {0xA0, U'Ź'}, {0xA1, U'Ż'}, {0xA2, U'ó'}, {0xA3, U'Ó'}, {0xA4, U'ń'},
                 {0xA5, U'Ń'}, {0xA6, U'ź'}, {0xA7, U'ż'}};
  for (const auto &letter : letters)
    EXPECT_EQ(MazoviaToUnicode(letter.byte), letter.character) << std::hex << int(letter.byte);
  EXPECT_EQ(MazoviaToUtf8("Jasno\x9E\x8D"), "Jasność");
  EXPECT_EQ(Utf8ToMazovia("Składowa żółta"),
            "Sk\x92"
            "adowa \xA7\xA2\x92ta");
}

TEST(MazoviaTest, EveryUpperByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t character = MazoviaToUnicode(static_cast<unsigned char>(byte));
    EXPECT_GE(character, 0xA0u) << byte;
    EXPECT_TRUE(seen.insert(character).second) << "byte " << byte << " repeats a character";
    EXPECT_EQ(UnicodeToMazovia(character), byte);
  }
}

TEST(KeyNamesTest, NamesGiveThePcBiosCodes) {
  const struct {
    const char *name;
    KeyCode code;
  } keys[] = {{"F1", 0x3B00},    {"F2", 0x3C00},    {"F10", 0x4400},   {"F11", 0x8500},
              {"F12", 0x8600},   {"S-F1", 0x5400},  {"S-F10", 0x5D00}, {"S-F11", 0x8700},
              {"S-F12", 0x8800}, {"C-F11", 0x8900}, {"A-F12", 0x8C00}, {"Up", 0x4800},
              {"PgDn", 0x5100},  {"Esc", 0x011B},   {"Tab", 0x0F09},   {"7", 0x0837},
              {"-", 0x0C2D},     {"k", 0x256B},     {"0x1234", 0x1234}};
  for (const auto &key : keys) EXPECT_EQ(KeyFromName(key.name), key.code) << key.name;
  for (const char *bad : {"F13", "F0", "S-Up", "Shift-F11", "", "0x12345"})
    EXPECT_FALSE(KeyFromName(bad)) << bad;
  std::string error;
  EXPECT_FALSE(KeysFromScript("S-F11 F3 Foo", &error));
  EXPECT_NE(error.find("Foo"), std::string::npos);
}

// What the tmux key table cannot show: sequences split between reads, and what an Esc
// means when the rest of a sequence is still to come or never comes.
TEST(TerminalInputTest, IncompleteSequencesWaitAndAnEscAloneIsAKey) {
  using Kind = TerminalInput::Kind;
  const struct {
    const char *bytes;
    bool nothingFollows;
    std::size_t used;
    std::optional<KeyCode> key;
  } cases[] = {
      {"\x1b", false, 0, {}},
      {"\x1b", true, 1, bios::kEsc},
      {"\x1b[", false, 0, {}},
      {"\x1b[", true, 1, bios::kEsc},
      {"\x1b[23;2", false, 0, {}},
      {"\x1b[23;2~", false, 7, bios::kShiftF11},
      {"\x1bO", false, 0, {}},
      {"\x1bOH", false, 3, bios::kHome},
      {"\x1b\x1b", false, 1, bios::kEsc},
      {"\x1b\x1b[A", false, 1, bios::kEsc},
      {"\xc5", false, 0, {}},
      {"\xc5\xbc", false, 2, 0x00A7},
      {"\x1b[200~", false, 6, {}},
      {"\x1b[3~", false, 4, 0x5300},
  };
  for (const auto &c : cases) {
    const DecodedInput decoded = DecodeTerminalInput(c.bytes, c.nothingFollows);
    EXPECT_EQ(decoded.used, c.used) << c.bytes + 1;
    EXPECT_EQ(decoded.input.has_value(), c.key.has_value()) << c.bytes + 1;
    if (decoded.input && c.key) {
      EXPECT_EQ(decoded.input->kind, Kind::kKey);
      EXPECT_EQ(decoded.input->key, *c.key) << c.bytes + 1;
    }
  }
  const DecodedInput size = DecodeTerminalInput("\x1b[8;24;79t", false);
  ASSERT_TRUE(size.input);
  EXPECT_EQ(size.input->kind, Kind::kSize);
  EXPECT_EQ(size.input->columns, 79);
  EXPECT_EQ(size.input->rows, 24);
  for (const char *interrupt : {"\x03", "\x1c"})
    EXPECT_EQ(DecodeTerminalInput(interrupt, false).input->kind, Kind::kInterrupt);
}

}  // namespace

}  // namespace zoreva
