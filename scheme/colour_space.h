// The sRGB transfer curve: components in 0..1 between their encoded form and linear light.
// Colour-space conversions (Display P3, generic RGB) and the perceptual spaces build on it.
#pragma once

#include <array>

namespace zoreva {

double SrgbToLinear(double encoded);
double LinearToSrgb(double linear);

// Three components (red, green, blue, or X, Y, Z) and the matrices between such spaces.
using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;

Vector3 Multiply(const Matrix3 &matrix, const Vector3 &vector);
Matrix3 Multiply(const Matrix3 &left, const Matrix3 &right);
Matrix3 Inverse(const Matrix3 &matrix);

// An RGB space's primaries and white as CIE 1931 xy chromaticities.
struct Chromaticity {
  double x, y;
};
struct RgbPrimaries {
  Chromaticity red, green, blue, white;
};
inline constexpr RgbPrimaries kSrgbPrimaries = {
    {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}};
// Display P3: the cinema P3 primaries with the D65 white and the sRGB transfer curve.
inline constexpr RgbPrimaries kDisplayP3Primaries = {
    {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}};

// Linear RGB in these primaries to CIE XYZ, scaled so that white has Y = 1.
Matrix3 LinearRgbToXyz(const RgbPrimaries &primaries);

// Encoded Display P3 components to encoded sRGB ones: through linear light, with what lies
// outside the sRGB gamut clipped to it (each linear component limited to 0..1).
Vector3 DisplayP3ToSrgb(const Vector3 &p3);

}  // namespace zoreva
