#include "scheme/svg_picture.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace zoreva {

namespace {

// The picture is well-formed SVG with one swatch per colour, one cell per pair, and exactly
// as many marks as judged pairs below the threshold.
TEST(SchemePictureTest, ShowsEveryColourEveryPairAndMarksTheFailingOnes) {
  ColourSet set = HostDefaultColours();
  set.colours[9] = *ParseHex("#102030");
  const ColourPairIndices judged[] = {{15, 7}, {0, 7}, {9, 0}, {14, 1}};
  const ContrastReport report = JudgeContrast(set, judged, 4.5);
  const std::string picture = SchemePicture(set, report);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(picture.c_str()));
  const pugi::xml_node svg = document.child("svg");
  ASSERT_TRUE(svg);
  int swatches = 0, cells = 0, marks = 0, framed = 0;
  for (const pugi::xml_node rect : svg.children("rect")) {
    const std::string fill = rect.attribute("fill").value();
    if (rect.attribute("width").as_int() == 82) ++swatches;
    if (rect.attribute("width").as_int() == 44) ++cells;
    if (fill == "none" && rect.attribute("stroke-width").as_int() == 3) ++marks;
    if (fill == "none" && rect.attribute("stroke-dasharray")) ++framed;
  }
  EXPECT_EQ(swatches, 16);
  EXPECT_EQ(cells, 256);
  EXPECT_EQ(marks, static_cast<int>(report.Failing().size()));
  EXPECT_EQ(marks + framed, 4);
  EXPECT_EQ(marks, 2);  // white on light grey, and the darkened light blue on black
  EXPECT_NE(picture.find("#102030"), std::string::npos);
  EXPECT_NE(picture.find(">21.0<"), std::string::npos);  // black on white
}

}  // namespace

}  // namespace zoreva
