#include "scheme/colour_space.h"

#include <gtest/gtest.h>

#include "scheme/colour.h"

namespace zoreva {

namespace {

Rgb Bytes(const Vector3 &encoded) {
  return {ComponentFromUnit(encoded[0]), ComponentFromUnit(encoded[1]),
          ComponentFromUnit(encoded[2])};
}

// The matrices as CSS Color 4 publishes them, computed here from the primaries.
TEST(DisplayP3Test, MatricesFromThePrimariesMatchThePublishedOnes) {
  const Matrix3 p3 = LinearRgbToXyz(kDisplayP3Primaries);
  const Matrix3 published = {{{0.486570948648216, 0.265667693169093, 0.1982172852343625},
                              {0.2289745640697487, 0.6917385218365062, 0.079286914093745},
                              {0.0, 0.0451133818589026, 1.043944368900976}}};
  const Matrix3 srgb = LinearRgbToXyz(kSrgbPrimaries);
  const Matrix3 publishedSrgb = {{{0.41239079926595934, 0.357584339383878, 0.1804807884018343},
                                  {0.21263900587151027, 0.715168678767756, 0.07219231536073371},
                                  {0.01933081871559182, 0.11919477979462598, 0.9505321522496607}}};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      EXPECT_NEAR(p3[row][column], published[row][column], 1e-6) << row << "," << column;
      EXPECT_NEAR(srgb[row][column], publishedSrgb[row][column], 1e-6) << row << "," << column;
    }
  const Matrix3 identity = Multiply(Inverse(p3), p3);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_NEAR(identity[row][column], row == column ? 1 : 0, 1e-12);
}

// Colours from the CSS colour conformance tests, given there in both spaces.
TEST(DisplayP3Test, PublishedColoursConvertToTheirSrgbValues) {
  struct Case {
    Vector3 p3, srgb;
  };
  const Case cases[] = {
      {{0.21604, 0.49418, 0.13151}, {0, 128 / 255.0, 0}},  // green, #008000
      {{0.465377, 0.532768, 0.317713}, {0.448436, 0.53537, 0.288113}},
      {{1, 1, 1}, {1, 1, 1}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    const Vector3 srgb = DisplayP3ToSrgb(c.p3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(srgb[i], c.srgb[i], 2e-4) << c.p3[0] << " " << i;
  }
}

TEST(DisplayP3Test, ColoursOutsideTheSrgbGamutAreClippedInLinearLight) {
  EXPECT_EQ(Bytes(DisplayP3ToSrgb({1, 0, 0})), (Rgb{255, 0, 0}));
  EXPECT_EQ(Bytes(DisplayP3ToSrgb({0, 1, 0})), (Rgb{0, 255, 0}));
  EXPECT_EQ(Bytes(DisplayP3ToSrgb({0, 0, 1})), (Rgb{0, 0, 255}));
  // Clipping each component leaves the ones inside the gamut as the matrix gives them.
  const Vector3 orange = DisplayP3ToSrgb({1, 0.5, 0});
  EXPECT_DOUBLE_EQ(orange[0], 1);
  EXPECT_NEAR(orange[1],
              LinearToSrgb(-0.042056954709688163 * 1 + 1.0420569547096881 * SrgbToLinear(0.5)),
              1e-9);
  EXPECT_DOUBLE_EQ(orange[2], 0);
}

}  // namespace

}  // namespace zoreva
