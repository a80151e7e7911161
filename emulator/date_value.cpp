#include "emulator/date_value.h"

#include <windows.h>

#include <cstring>

namespace zoreva {

namespace {

constexpr const char *kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DaysInMonth(int month, int year) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::uint32_t DateValueOf(const char *text) {
  if (!text) return kNoDateValue;
  // "Jan 23 2024", or with the day padded by a blank as "Jan  5 2024".
  const std::size_t length = std::strlen(text);
  if (length != 11 || text[3] != ' ' || text[6] != ' ') return kNoDateValue;
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(text, kMonths[m], 3) == 0) month = m + 1;
  if (month == 0) return kNoDateValue;
  if (!IsDigit(text[5]) || !(IsDigit(text[4]) || text[4] == ' ')) return kNoDateValue;
  const int day = (text[4] == ' ' ? 0 : text[4] - '0') * 10 + (text[5] - '0');
  int year = 0;
  for (int i = 7; i < 11; ++i) {
    if (!IsDigit(text[i])) return kNoDateValue;
    year = year * 10 + (text[i] - '0');
  }
  if (year == 0 || day < 1 || day > DaysInMonth(month, year)) return kNoDateValue;
  return static_cast<std::uint32_t>(year * 10000 + month * 100 + day);
}

std::uint32_t TodaysDateValue() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return static_cast<std::uint32_t>(now.wYear * 10000 + now.wMonth * 100 + now.wDay);
}

}  // namespace zoreva
