// The host's screens in a scheme's colours, as preview and gallery show them, and the
// readability of what each screen draws.
#pragma once

#include <string>
#include <vector>

#include "hostscreens/host_screens.h"
#include "scheme/contrast.h"

namespace zoreva {

HostPaletteEntries PaletteEntriesOf(const ColourSet &set);

// The judged pairs below the threshold that the screen shows text in for a use of its own
// (the main screen's uses for the main screen, the dialog's for the editor ...), worst first.
std::vector<PairContrast> FailingPairsShown(HostScreen screen, const HostScreenCells &cells,
                                            const ContrastReport &report);

// How light the scheme's background is (OKLab lightness, 0..1): the background it names
// where its format has one, else its colour 0, the one ANSI schemes fill the screen with.
double BackgroundLightness(const ColourSet &set, const std::optional<Rgb> &background);
inline bool IsDarkLightness(double lightness) { return lightness < 0.5; }

}  // namespace zoreva
