// Where the plug-in keeps its colours in the host's settings, and how one colour is written
// there. The plug-in, the host emulator and the scheme companion all take these from here,
// so a file the companion writes is the file the plug-in reads at start. Header only,
// constexpr only: the plug-in includes it under its own rules (no heap, no exceptions).
#pragma once

#include <cstdint>

namespace zoreva::host {

// Section [ZorOruru], keys Kolor0 .. Kolor15 in the host's order, each value the signed
// decimal ("%ld") of the palette entry.
inline constexpr char kSettingsSection[] = "ZorOruru";
inline constexpr char kColourKeyPrefix[] = "Kolor";
inline constexpr char kColourKeyPattern[] = "Kolor%d";
inline constexpr char kColourValueFormat[] = "%ld";
inline constexpr int kColourKeyCount = 16;
// The first-run notice's answer, in the same section.
inline constexpr char kNoticeAnsweredKey[] = "Pytaj";
inline constexpr char kNoticeAnsweredFormat[] = "%d";

// A palette entry is 0x02BBGGRR: the top byte marks an explicit RGB colour and is not part
// of the colour.
inline constexpr std::uint32_t kPaletteEntryMark = 0x02000000u;

constexpr std::uint32_t ComposePaletteEntry(int red, int green, int blue) {
  return kPaletteEntryMark | static_cast<std::uint32_t>(blue) << 16 |
         static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(red);
}
constexpr int EntryRed(std::uint32_t entry) { return static_cast<int>(entry & 0xFF); }
constexpr int EntryGreen(std::uint32_t entry) { return static_cast<int>(entry >> 8 & 0xFF); }
constexpr int EntryBlue(std::uint32_t entry) { return static_cast<int>(entry >> 16 & 0xFF); }

static_assert(ComposePaletteEntry(0x11, 0x22, 0x33) == 0x02332211u);
static_assert(EntryRed(0x02332211u) == 0x11 && EntryGreen(0x02332211u) == 0x22 &&
              EntryBlue(0x02332211u) == 0x33);

}  // namespace zoreva::host
