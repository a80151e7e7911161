#include "scheme/svg_picture.h"

#include <algorithm>
#include <cstdio>

namespace zoreva {

namespace {

constexpr int kMargin = 16, kSwatchWidth = 88, kSwatchHeight = 44, kSwatchLabel = 30;
constexpr int kCellWidth = 44, kCellHeight = 26, kHeader = 28;
constexpr const char *kPage = "#f6f6f6", *kInk = "#202020", *kFailMark = "#e0115f";

std::string Format(const char *format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

}  // namespace

std::string SchemePicture(const ColourSet &set, const ContrastReport &report) {
  const int swatchesTop = kMargin + 22,
            tableTop = swatchesTop + 2 * (kSwatchHeight + kSwatchLabel) + 40;
  const int tableLeft = kMargin + kHeader;
  const int width = std::max(kMargin * 2 + 8 * kSwatchWidth, tableLeft + 16 * kCellWidth + kMargin);
  const int height = tableTop + kHeader + 16 * kCellHeight + 3 * kMargin;
  std::string out = Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d "
      "%d\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
      "<rect width=\"100%%\" height=\"100%%\" fill=\"%s\"/>\n",
      width, height, width, height, kPage);
  out += Format(
      "<text x=\"%d\" y=\"%d\" font-size=\"15\" fill=\"%s\">The 16 colours, host order</text>\n",
      kMargin, kMargin + 12, kInk);
  for (int i = 0; i < kColourCount; ++i) {
    const int x = kMargin + (i % 8) * kSwatchWidth;
    const int y = swatchesTop + (i / 8) * (kSwatchHeight + kSwatchLabel);
    const std::string hex = ToHex(set.colours[i]);
    out += Format(
        "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"%s\" "
        "stroke-width=\"0.5\"/>\n",
        x, y, kSwatchWidth - 6, kSwatchHeight, hex.c_str(), kInk);
    out += Format(
        "<text x=\"%d\" y=\"%d\" font-size=\"11\" fill=\"%s\">%d %.*s</text>\n"
        "<text x=\"%d\" y=\"%d\" font-size=\"11\" fill=\"%s\" font-family=\"DejaVu Sans Mono, "
        "monospace\">%s</text>\n",
        x, y + kSwatchHeight + 13, kInk, i, static_cast<int>(HostColourName(i).size()),
        HostColourName(i).data(), x, y + kSwatchHeight + 26, kInk, hex.c_str());
  }
  out += Format(
      "<text x=\"%d\" y=\"%d\" font-size=\"15\" fill=\"%s\">Contrast (WCAG 2 ratio): text colour "
      "down, background across; framed: judged; marked: below %.2g</text>\n",
      kMargin, tableTop - 12, kInk, report.threshold);
  for (int i = 0; i < kColourCount; ++i) {
    out += Format(
        "<text x=\"%d\" y=\"%d\" font-size=\"11\" fill=\"%s\" text-anchor=\"middle\">%d</text>\n",
        tableLeft + i * kCellWidth + kCellWidth / 2, tableTop + kHeader - 8, kInk, i);
    out += Format(
        "<text x=\"%d\" y=\"%d\" font-size=\"11\" fill=\"%s\" text-anchor=\"end\">%d</text>\n",
        tableLeft - 6, tableTop + kHeader + i * kCellHeight + kCellHeight / 2 + 4, kInk, i);
  }
  for (const PairContrast &pair : report.pairs) {
    const int x = tableLeft + pair.pair.background * kCellWidth;
    const int y = tableTop + kHeader + pair.pair.foreground * kCellHeight;
    const std::string text = ToHex(set.colours[pair.pair.foreground]);
    const std::string back = ToHex(set.colours[pair.pair.background]);
    out += Format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", x, y,
                  kCellWidth, kCellHeight, back.c_str());
    out += Format(
        "<text x=\"%d\" y=\"%d\" font-size=\"12\" fill=\"%s\" text-anchor=\"middle\">%.1f</text>\n",
        x + kCellWidth / 2, y + kCellHeight / 2 + 4, text.c_str(), pair.wcag);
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
  const std::vector<PairContrast> failing = report.Failing();
  out += Format(
      "<text x=\"%d\" y=\"%d\" font-size=\"13\" fill=\"%s\">%zu judged pair%s below %.2g</text>\n",
      kMargin, height - kMargin, kInk, failing.size(), failing.size() == 1 ? "" : "s",
      report.threshold);
  out += "</svg>\n";
  return out;
}

}  // namespace zoreva
