// The colours a writer puts beside the 16 where the scheme gives none: each one the colour its
// program would take by default, read off the written text.
#include <gtest/gtest.h>

#include "scheme/formats.h"
#include "scheme/tests/colour_set_samples.h"

namespace zoreva {

namespace {

// The reference scheme's colours (ANSI order) are black #101112, white #bdc3c7, bright
// black #566573, bright green #58d68d and bright white #fdfefe.
TEST(WrittenExtraColoursTest, EachWriterGivesTheScreensPartsItsProgramsDefaults) {
  const struct {
    const char *format;
    std::vector<std::string> lines;
  } cases[] = {
      {"putty",
       {"\"Colour0\"=\"189,195,199\"", "\"Colour1\"=\"253,254,254\"", "\"Colour2\"=\"16,17,18\"",
        "\"Colour3\"=\"86,101,115\"", "\"Colour4\"=\"16,17,18\"", "\"Colour5\"=\"88,214,141\""}},
      {"windows-terminal",
       {"\"background\": \"#101112\"", "\"foreground\": \"#bdc3c7\"",
        "\"cursorColor\": \"#fdfefe\"", "\"selectionBackground\": \"#566573\""}},
  };
  for (const auto &c : cases) {
    const SchemeFormat *format = FindSchemeFormat(c.format);
    ASSERT_TRUE(format && format->write) << c.format;
    std::string written = format->write(Scheme{"", ReferenceScheme(), {}});
    written.erase(std::remove(written.begin(), written.end(), '\0'), written.end());  // UTF-16
    for (const std::string &line : c.lines)
      EXPECT_NE(written.find(line), std::string::npos) << c.format << ": no " << line << " in\n"
                                                       << written;
  }
}

}  // namespace

}  // namespace zoreva
