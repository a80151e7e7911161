// Bounded printf-style formatting into fixed buffers: the text is always terminated and
// never runs past the given size.
#pragma once

#include <stddef.h>  // not <cstddef>: a C++ header would select the C99 printf

void FormatText(char *buffer, size_t size, const char *format, ...);
