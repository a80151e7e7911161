// Every writable configuration format reads back exactly the colours it wrote, for random
// colour sets, and names its own output when the format is detected from name and content.
#include <gtest/gtest.h>

#include <random>

#include "scheme/formats.h"
#include "scheme/tests/colour_set_samples.h"

namespace zoreva {

namespace {

TEST(ConfigFormatsRoundTripTest, EveryWrittenSetReadsBackExactlyAndIsRecognised) {
  for (const char *name :
       {"xresources", "kitty", "ghostty", "alacritty", "wezterm", "gogh", "settings"}) {
    SCOPED_TRACE(name);
    const SchemeFormat *format = FindSchemeFormat(name);
    ASSERT_NE(format, nullptr);
    ASSERT_NE(format->write, nullptr);
    const std::string fileName =
        "scheme" + (format->extensions.empty() ? "" : std::string(format->extensions.front()));
    std::mt19937 random(20261218);
    for (int round = 0; round < 200; ++round) {
      const ColourSet set = RandomColourSet(random);
      const std::string bytes = format->write({"", set, {}});
      ReadRequest request;
      request.source = fileName;
      const Result<Scheme> read = format->read(bytes, request);
      ASSERT_TRUE(read.ok()) << read.error().Text() << "\n" << bytes;
      ASSERT_EQ(read->set, set) << bytes;
      const Result<const SchemeFormat *> detected = DetectSchemeFormat(fileName, bytes);
      ASSERT_TRUE(detected.ok()) << detected.error().Text();
      ASSERT_EQ(*detected, format);
    }
  }
}

}  // namespace

}  // namespace zoreva
