#include "companion/contrast_text.h"

#include <cmath>
#include <cstdio>

#include "companion/host_pairs.h"

namespace zoreva {

namespace {

std::string Escape(Rgb foreground, Rgb background) {
  char text[64];
  std::snprintf(text, sizeof text, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", foreground.red,
                foreground.green, foreground.blue, background.red, background.green,
                background.blue);
  return text;
}

std::string Named(int index) {
  char text[32];
  std::snprintf(text, sizeof text, "%2d %-13.*s", index,
                static_cast<int>(HostColourName(index).size()), HostColourName(index).data());
  return text;
}

}  // namespace

std::string ContrastTable(const ColourSet &set, const ContrastReport &report, bool swatches) {
  const bool wcag = report.rule.method == ContrastMethod::kWcag;
  std::string text = "fg\\bg";
  for (int background = 0; background < kColourCount; ++background) {
    char column[8];
    std::snprintf(column, sizeof column, "%4d ", background);
    text += column;
  }
  text += '\n';
  for (int foreground = 0; foreground < kColourCount; ++foreground) {
    char row[8];
    std::snprintf(row, sizeof row, "%3d  ", foreground);
    text += row;
    for (int background = 0; background < kColourCount; ++background) {
      const PairContrast &pair = report.At(foreground, background);
      char value[8], cell[16];
      std::snprintf(value, sizeof value, wcag && pair.measured < 9.95 ? "%.1f" : "%.0f",
                    pair.measured);
      const char *open = pair.judged ? (pair.passes ? "(" : "[") : " ";
      const char *close = pair.judged ? (pair.passes ? ")" : "]") : " ";
      std::snprintf(cell, sizeof cell, "%s%3s%s", open, value, close);
      if (swatches)
        text += Escape(set.colours[foreground], set.colours[background]) + cell + "\x1b[0m";
      else
        text += cell;
    }
    text += '\n';
  }
  text += wcag ? "Cells: the WCAG 2 contrast ratio of the row's colour on the column's.\n"
               : "Cells: the size of APCA's Lc of the row's colour on the column's.\n";
  text +=
      "[2.7] judged and below its threshold   (5.4) judged and meets it   plain: not "
      "judged\n";
  return text;
}

std::string PairLine(const PairContrast &pair) {
  char text[128];
  std::snprintf(text, sizeof text, "%s on %s %6.2f %s %-4g %-5s  Lc %6.1f  ",
                Named(pair.pair.foreground).c_str(), Named(pair.pair.background).c_str(),
                pair.measured, pair.passes ? ">=" : "< ", pair.threshold,
                pair.kind == PairKind::kText ? "text" : "lines", pair.apca);
  return text + PairUses(pair.pair);
}

}  // namespace zoreva
