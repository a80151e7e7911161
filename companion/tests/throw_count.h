// How many exceptions the test program has thrown so far.
#pragma once

namespace zoreva {
long ExceptionsThrown();
}
