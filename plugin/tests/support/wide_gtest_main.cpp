// The entry of the GoogleTest programs: wmain, so that their arguments arrive in UTF-16
// like every program's here (GoogleTest reads its own flags from them).
#include <gtest/gtest.h>

int wmain(int argc, wchar_t **argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
