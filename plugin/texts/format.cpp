// Formats with the system C runtime's printf (msvcrt) rather than the toolchain's own C99
// copy, which would triple the module's size. The choice must be made before any C++
// header is read, since the C++ library switches to the C99 copy otherwise.
#define __USE_MINGW_ANSI_STDIO 0
#include "plugin/texts/format.h"

#include <stdarg.h>
#include <stdio.h>

#if __USE_MINGW_ANSI_STDIO
#error "plugin/texts/format.cpp must use the system C runtime's printf"
#endif

// msvcrt's own _vsnprintf leaves a text that fills the buffer unterminated, so the last byte
// is always set here; the toolchain's vsnprintf wrapper would add a heap path for cut texts.
void FormatText(char *buffer, size_t size, const char *format, ...) {
  if (size == 0) return;
  va_list arguments;
  va_start(arguments, format);
  _vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  buffer[size - 1] = '\0';
}
