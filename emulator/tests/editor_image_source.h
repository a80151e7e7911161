// Where the dialog engine's tests take the plug-in's editor image from: under wine from the
// loaded plug-in itself; natively, where no plug-in loads, from the copy of its bytes that
// seeds the dialog image fuzz target (ZOREVA_EDITOR_IMAGE names the file).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#ifdef _WIN32
#include "plugin/tests/support/plugin_fixture.h"
#else
#include <fstream>
#include <iterator>
#endif

namespace zoreva {

constexpr std::size_t kEditorImageSize = 809;

#ifdef _WIN32
class EditorImageSource : public PluginTest {
 protected:
  std::vector<unsigned char> EditorImage() {
    host.LoadPlugin(true);
    const unsigned char *image = host.inspect->editorTemplate;
    return {image, image + kEditorImageSize};
  }
};
#else
class EditorImageSource : public ::testing::Test {
 protected:
  std::vector<unsigned char> EditorImage() {
    std::ifstream file(ZOREVA_EDITOR_IMAGE, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes.size(), kEditorImageSize) << ZOREVA_EDITOR_IMAGE;
    return bytes;
  }
};
#endif

}  // namespace zoreva
