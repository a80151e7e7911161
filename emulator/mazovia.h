// The Mazovia code page (the Polish DOS code page) as the host shows it: every byte mapped
// to a Unicode character, and texts turned into UTF-8 for the terminal and the pictures.
#pragma once

#include <string>
#include <string_view>

#include "common/text.h"  // AppendUtf8

namespace zoreva {

// The character a byte stands for; bytes below 0x20 stand for themselves.
char32_t MazoviaToUnicode(unsigned char byte);

// The byte for a character, or '?' when the code page has none.
unsigned char UnicodeToMazovia(char32_t character);

std::string MazoviaToUtf8(std::string_view text);
std::string Utf8ToMazovia(std::string_view text);

}  // namespace zoreva
