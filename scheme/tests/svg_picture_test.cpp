#include "scheme/svg_picture.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace zoreva {

namespace {

std::vector<std::string> TwoUses(const ColourPairIndices &pair) {
  if (pair.foreground == 15 && pair.background == 7)
    return {"dialog: frame", "a very long description of where this pair is used on screen"};
  return {};
}

struct Box {
  double left, right, top, bottom;
  std::string text;
};

// Every text element's box: its width estimated from the font size, its height the size.
std::vector<Box> TextBoxes(const pugi::xml_node &svg) {
  std::vector<Box> boxes;
  for (const pugi::xml_node text : svg.children("text")) {
    const double x = text.attribute("x").as_double(), y = text.attribute("y").as_double();
    const double size = text.attribute("font-size").as_double();
    const std::string content = text.child_value(), anchor = text.attribute("text-anchor").value();
    const double width = EstimatedTextWidth(content, size);
    const double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
    boxes.push_back({left, left + width, y - 0.8 * size, y + 0.2 * size, content});
  }
  return boxes;
}

void ExpectNoOverlapsAndInside(const pugi::xml_node &svg) {
  const std::vector<Box> boxes = TextBoxes(svg);
  ASSERT_FALSE(boxes.empty());
  const double width = svg.attribute("width").as_double();
  const double height = svg.attribute("height").as_double();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box &a = boxes[i];
    EXPECT_TRUE(a.left >= 0 && a.right <= width && a.top >= 0 && a.bottom <= height) << a.text;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &b = boxes[j];
      const bool apart =
          a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
      EXPECT_TRUE(apart) << '"' << a.text << "\" overlaps \"" << b.text << '"';
    }
  }
}

TEST(SwatchesPictureTest, ShowsEachColourWithItsNameAndValueWithoutOverlappingText) {
  ColourSet set = HostDefaultColours();
  set.colours[13] = *ParseHex("#102030");
  const std::string picture = SwatchesPicture(set);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(picture.c_str()));
  const pugi::xml_node svg = document.child("svg");
  int swatches = 0;
  for (const pugi::xml_node rect : svg.children("rect"))
    swatches += rect.attribute("stroke") ? 1 : 0;
  EXPECT_EQ(swatches, 16);
  EXPECT_NE(picture.find(">13 light magenta<"), std::string::npos);
  EXPECT_NE(picture.find(">#102030<"), std::string::npos);
  ExpectNoOverlapsAndInside(svg);
}

// One cell per pair, a mark on exactly the judged pairs below their threshold, the method and
// both thresholds in words, each failing pair listed with its uses, and no text over text.
TEST(ContrastPictureTest, MarksTheFailingPairsListsWhereTheyAreUsedAndKeepsTextApart) {
  ColourSet set = HostDefaultColours();
  set.colours[9] = *ParseHex("#102030");
  const JudgedPair judged[] = {
      {{15, 7}, PairKind::kNonText}, {{0, 7}}, {{9, 0}}, {{14, 1}}, {{8, 7}}};
  for (const ContrastRule &rule : {kWcagRule, kApcaRule}) {
    SCOPED_TRACE(std::string(MethodName(rule.method)));
    const ContrastReport report = JudgeContrast(set, judged, rule);
    const std::string picture = ContrastPicture(set, report, TwoUses);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(picture.c_str()));
    const pugi::xml_node svg = document.child("svg");
    int cells = 0, marks = 0, framed = 0;
    for (const pugi::xml_node rect : svg.children("rect")) {
      const std::string fill = rect.attribute("fill").value();
      if (rect.attribute("width").as_int() == 44) ++cells;
      if (fill == "none" && rect.attribute("stroke-width").as_int() == 3) ++marks;
      if (fill == "none" && rect.attribute("stroke-dasharray")) ++framed;
    }
    EXPECT_EQ(cells, 256);
    EXPECT_EQ(marks, static_cast<int>(report.Failing().size()));
    EXPECT_GT(marks, 0);
    EXPECT_EQ(marks + framed, 5);
    const std::string method(MethodName(rule.method));
    EXPECT_NE(picture.find("Judged by " + method + ": text at least " +
                           (rule.method == ContrastMethod::kWcag ? "4.5" : "75") +
                           ", frames and other lines at least " +
                           (rule.method == ContrastMethod::kWcag ? "3" : "30")),
              std::string::npos);
    if (!report.At(15, 7).passes) {
      EXPECT_NE(picture.find("(lines): dialog: frame; a very long description"), std::string::npos);
    }
    ExpectNoOverlapsAndInside(svg);
  }
}

}  // namespace

}  // namespace zoreva
