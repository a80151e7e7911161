#include "scheme/colour_space.h"

#include <algorithm>
#include <cmath>

namespace zoreva {

double SrgbToLinear(double encoded) {
  const double magnitude = std::fabs(encoded);
  const double linear =
      magnitude <= 0.04045 ? magnitude / 12.92 : std::pow((magnitude + 0.055) / 1.055, 2.4);
  return std::copysign(linear, encoded);
}

double LinearToSrgb(double linear) {
  const double magnitude = std::fabs(linear);
  const double encoded =
      magnitude <= 0.0031308 ? magnitude * 12.92 : 1.055 * std::pow(magnitude, 1 / 2.4) - 0.055;
  return std::copysign(encoded, linear);
}

Vector3 Multiply(const Matrix3 &matrix, const Vector3 &vector) {
  Vector3 result{};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) result[row] += matrix[row][column] * vector[column];
  return result;
}

Matrix3 Multiply(const Matrix3 &left, const Matrix3 &right) {
  Matrix3 result{};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      for (int k = 0; k < 3; ++k) result[row][column] += left[row][k] * right[k][column];
  return result;
}

Matrix3 Inverse(const Matrix3 &m) {
  const double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix3 inverse;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      // The cofactor of the transposed position, by cyclic indices.
      const int r1 = (column + 1) % 3, r2 = (column + 2) % 3;
      const int c1 = (row + 1) % 3, c2 = (row + 2) % 3;
      inverse[row][column] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / determinant;
    }
  return inverse;
}

Matrix3 LinearRgbToXyz(const RgbPrimaries &p) {
  auto xyz = [](Chromaticity c) { return Vector3{c.x / c.y, 1.0, (1 - c.x - c.y) / c.y}; };
  const Vector3 red = xyz(p.red), green = xyz(p.green), blue = xyz(p.blue);
  const Matrix3 unscaled = {
      {{red[0], green[0], blue[0]}, {red[1], green[1], blue[1]}, {red[2], green[2], blue[2]}}};
  // Each primary's share of the white.
  const Vector3 scale = Multiply(Inverse(unscaled), xyz(p.white));
  Matrix3 matrix;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      matrix[row][column] = unscaled[row][column] * scale[column];
  return matrix;
}

Vector3 DisplayP3ToSrgb(const Vector3 &p3) {
  static const Matrix3 kP3ToSrgb =
      Multiply(Inverse(LinearRgbToXyz(kSrgbPrimaries)), LinearRgbToXyz(kDisplayP3Primaries));
  Vector3 linear;
  for (int i = 0; i < 3; ++i) linear[i] = SrgbToLinear(p3[i]);
  Vector3 srgb = Multiply(kP3ToSrgb, linear);
  for (double &component : srgb) component = LinearToSrgb(std::clamp(component, 0.0, 1.0));
  return srgb;
}

}  // namespace zoreva
