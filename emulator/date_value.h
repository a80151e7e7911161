// The host's date numbers: "Mmm dd yyyy" (English month abbreviation, day, four-digit year)
// becomes yyyy * 10000 + mm * 100 + dd, which grows with the date.
#pragma once

#include <cstdint>

namespace zoreva {

constexpr std::uint32_t kNoDateValue = 0x7FFFFFFF;

// kNoDateValue for anything that is not such a date, a null text included.
std::uint32_t DateValueOf(const char *text);

// Today's date from the clock, as a date number.
std::uint32_t TodaysDateValue();

}  // namespace zoreva
