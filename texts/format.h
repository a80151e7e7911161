// Bounded printf-style formatting into fixed buffers: the text is always terminated and
// never runs past the given size.
#pragma once

#include <cstddef>

int FormatText(char *buffer, std::size_t size, const char *format, ...);
