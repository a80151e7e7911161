#include "scheme/svg_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zoreva {

namespace {

constexpr int kMargin = 16;
constexpr int kSwatchColumn = 124, kSwatchHeight = 44, kSwatchLabel = 34;
constexpr int kCellWidth = 44, kCellHeight = 26, kRowLabel = 120, kColumnLabel = 28;
constexpr int kLineHeight = 18;
constexpr const char *kPage = "#f6f6f6", *kInk = "#202020", *kFailMark = "#e0115f";
constexpr const char *kFont = "DejaVu Sans, Verdana, sans-serif";

std::string Format(const char *format, auto... values) {
  char line[1024];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

std::string Text(int x, int y, int size, std::string_view text, const char *anchor = "start",
                 const char *fill = kInk) {
  return Format(
      "<text x=\"%d\" y=\"%d\" font-size=\"%d\" fill=\"%s\" text-anchor=\"%s\">%s</text>\n", x, y,
      size, fill, anchor, Escaped(text).c_str());
}

std::string Header(int width, int height) {
  return Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d "
      "%d\" font-family=\"%s\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"%s\"/>\n",
      width, height, width, height, kFont, kPage);
}

std::string Named(int index) {
  return std::to_string(index) + " " + std::string(HostColourName(index));
}

// A contrast as the table shows it: a WCAG ratio with one decimal (none from 10), an APCA Lc
// as a whole number with its sign.
std::string Shown(const PairContrast &pair, ContrastMethod method) {
  if (method == ContrastMethod::kApca) return Format("%.0f", pair.apca);
  return Format(pair.wcag < 9.95 ? "%.1f" : "%.0f", pair.wcag);
}

}  // namespace

double EstimatedTextWidth(std::string_view text, double fontSize) {
  int characters = 0;
  for (unsigned char c : text) characters += (c & 0xc0) != 0x80;  // UTF-8 lead bytes
  return characters * fontSize * 0.62;
}

std::string SwatchesPicture(const ColourSet &set) {
  const int top = kMargin + 24;
  const int width = 2 * kMargin + 8 * kSwatchColumn;
  const int height = top + 2 * (kSwatchHeight + kSwatchLabel) + kMargin;
  std::string out = Header(width, height);
  out += Text(kMargin, kMargin + 12, 15, "The 16 colours, host order");
  for (int i = 0; i < kColourCount; ++i) {
    const int x = kMargin + (i % 8) * kSwatchColumn;
    const int y = top + (i / 8) * (kSwatchHeight + kSwatchLabel);
    const std::string hex = ToHex(set.colours[i]);
    out += Format(
        "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"%s\" "
        "stroke-width=\"0.5\"/>\n",
        x, y, kSwatchColumn - 8, kSwatchHeight, hex.c_str(), kInk);
    out += Text(x, y + kSwatchHeight + 14, 11, Named(i));
    out += Text(x, y + kSwatchHeight + 28, 11, hex);
  }
  return out + "</svg>\n";
}

std::string ContrastPicture(const ColourSet &set, const ContrastReport &report, PairUsesOf uses) {
  const ContrastRule &rule = report.rule;
  const std::string method(MethodName(rule.method));
  const std::vector<PairContrast> failing = report.Failing();
  std::vector<std::string> lines;
  for (const PairContrast &pair : failing) {
    std::string used;
    for (const std::string &use : uses(pair.pair)) used += (used.empty() ? "" : "; ") + use;
    lines.push_back(Format("%s on %s: %s, below %g (%s)%s%s", Named(pair.pair.foreground).c_str(),
                           Named(pair.pair.background).c_str(), Shown(pair, rule.method).c_str(),
                           pair.threshold, pair.kind == PairKind::kText ? "text" : "lines",
                           used.empty() ? "" : ": ", used.c_str()));
  }
  const std::string title = "Contrast (" + method + "): text colour down, background across";
  const std::string thresholds =
      Format("Judged by %s: text at least %g, frames and other lines at least %g.", method.c_str(),
             rule.text, rule.nonText);
  const std::string legend[] = {"dashed frame: a judged pair that meets its threshold",
                                "thick red frame with a corner: a judged pair below it",
                                "no frame: a pair the host does not judge"};
  const std::string summary =
      Format("%zu judged pair%s below %s%s", failing.size(), failing.size() == 1 ? "" : "s",
             failing.size() == 1 ? "its threshold" : "their thresholds",
             failing.empty() ? "" : ", farthest short first:");

  const int tableLeft = kMargin + kRowLabel, tableTop = kMargin + 3 * kLineHeight + kColumnLabel;
  const int legendTop = tableTop + kColourCount * kCellHeight + kLineHeight + 8;
  const int listTop = legendTop + 4 * kLineHeight;
  int width = tableLeft + kColourCount * kCellWidth + kMargin;
  for (const std::string &line : lines)
    width =
        std::max(width, kMargin + 12 + static_cast<int>(std::ceil(EstimatedTextWidth(line, 12))));
  for (const std::string &line : {title, thresholds})
    width = std::max(width, kMargin + static_cast<int>(std::ceil(EstimatedTextWidth(line, 14))));
  const int height = listTop + static_cast<int>(lines.size()) * kLineHeight + kMargin;

  std::string out = Header(width, height);
  out += Text(kMargin, kMargin + 14, 14, title);
  out += Text(kMargin, kMargin + 14 + kLineHeight + 2, 14, thresholds);
  for (int i = 0; i < kColourCount; ++i) {
    out += Text(tableLeft + i * kCellWidth + kCellWidth / 2, tableTop - 8, 11, std::to_string(i),
                "middle");
    out +=
        Text(tableLeft - 6, tableTop + i * kCellHeight + kCellHeight / 2 + 4, 11, Named(i), "end");
  }
  for (const PairContrast &pair : report.pairs) {
    const int x = tableLeft + pair.pair.background * kCellWidth;
    const int y = tableTop + pair.pair.foreground * kCellHeight;
    const std::string text = ToHex(set.colours[pair.pair.foreground]);
    const std::string back = ToHex(set.colours[pair.pair.background]);
    out += Format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", x, y,
                  kCellWidth, kCellHeight, back.c_str());
    out += Text(x + kCellWidth / 2, y + kCellHeight / 2 + 4, 11, Shown(pair, rule.method), "middle",
                text.c_str());
    if (pair.judged && !pair.passes) {
      out += Format(
          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"%s\" "
          "stroke-width=\"3\"/>\n"
          "<path d=\"M%d %d h9 l-9 9 z\" fill=\"%s\"/>\n",
          x + 2, y + 2, kCellWidth - 4, kCellHeight - 4, kFailMark, x + 2, y + 2, kFailMark);
    } else if (pair.judged) {
      out += Format(
          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"%s\" "
          "stroke-width=\"1\" stroke-dasharray=\"3 2\"/>\n",
          x + 1, y + 1, kCellWidth - 2, kCellHeight - 2, kInk);
    }
  }
  for (int i = 0; i < 3; ++i) out += Text(kMargin, legendTop + i * kLineHeight, 12, legend[i]);
  out += Text(kMargin, listTop - 4, 13, summary);
  for (std::size_t i = 0; i < lines.size(); ++i)
    out += Text(kMargin + 12, listTop + static_cast<int>(i + 1) * kLineHeight - 4, 12, lines[i]);
  return out + "</svg>\n";
}

}  // namespace zoreva
