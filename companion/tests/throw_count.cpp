// Counts the exceptions thrown anywhere in the test program: the program defines
// __cxa_throw, which every throw (also inside the shared C++ library) reaches first, and
// hands each on to the library's own.
#include "throw_count.h"

#include <cxxabi.h>
#include <dlfcn.h>

namespace {
long throws = 0;
}

extern "C" void __cxa_throw(void *object, std::type_info *type, void (*destroy)(void *)) {
  ++throws;
  using Throw = void (*)(void *, std::type_info *, void (*)(void *));
  static const Throw next = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
  next(object, type, destroy);
  __builtin_unreachable();
}

namespace zoreva {
long ExceptionsThrown() { return throws; }
}  // namespace zoreva
