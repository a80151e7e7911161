// The host's own colours before any plug-in changes them: the classic PC text-mode colours,
// composed as 0x02BBGGRR like the plug-in's entries. Shared with the scheme companion, which
// gives a colour missing from the settings this value.
#pragma once

#include <cstdint>

constexpr std::uint32_t kDefaultPalette[16] = {
    0x02000000, 0x02AA0000, 0x0200AA00, 0x02AAAA00, 0x020000AA, 0x02AA00AA, 0x020055AA, 0x02AAAAAA,
    0x02555555, 0x02FF5555, 0x0255FF55, 0x02FFFF55, 0x025555FF, 0x02FF55FF, 0x0255FFFF, 0x02FFFFFF,
};
