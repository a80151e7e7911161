#include "companion/contrast_text.h"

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
      char cell[8];
      std::snprintf(cell, sizeof cell, pair.wcag < 9.95 ? "%4.1f" : "%4.0f", pair.wcag);
      if (swatches)
        text += Escape(set.colours[foreground], set.colours[background]) + cell + "\x1b[0m";
      else
        text += cell;
      text += pair.judged ? (pair.passes ? '.' : '!') : ' ';
    }
    text += '\n';
  }
  return text;
}

std::string PairLine(const PairContrast &pair) {
  char text[96];
  std::snprintf(text, sizeof text, "%s on %s %6.2f  Lc %6.1f  ",
                Named(pair.pair.foreground).c_str(), Named(pair.pair.background).c_str(), pair.wcag,
                pair.apca);
  return text + PairUses(pair.pair);
}

}  // namespace zoreva
