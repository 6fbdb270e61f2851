// Small numeric helpers.

#include "util/numbers.h"

#include <cmath>
#include <cstdlib>

namespace Util {

// Random numbers, angle conversion and single-precision vector maths; rotate takes degrees and
// converts them itself.
float random(float left, float right)
{
  // Divided in double, as a float cannot hold 2147483647 exactly; 0 gives left, that value gives
  // right.
  const float r = static_cast<float>(static_cast<double>(rand()) / 2147483647.0);
  return (right - left) * r + left;
}

aiVector3D cross(const aiVector3D& v1, const aiVector3D& v2)
{
  return aiVector3D(v1.y * v2.z - v1.z * v2.y, v1.z * v2.x - v1.x * v2.z, v1.x * v2.y - v1.y * v2.x);
}

float to_degree(float radian)
{
  const float product = 90 * radian;
  // A half turn, pi, becomes 90 * pi / (pi / 2) = 180.
  return static_cast<float>(static_cast<double>(product) / std::acos(0.0));
}

float to_radian(float degree)
{
  return static_cast<float>(std::acos(0.0) * static_cast<double>(degree) / 90.0);
}

aiVector3D rotate(float angle, const aiVector3D& v, const aiVector3D& axis)
{
  const float x = axis.x, y = axis.y, z = axis.z;
  const float c = std::cos(to_radian(angle));
  const float s = std::sin(to_radian(angle));
  aiVector3D r;
  // Turning (1, 0, 0) by 90 degrees about z leaves z * s = 1 in r.y, so the result is about (0, 1,
  // 0).
  r.x = ((1 - c) * x * x + c) * v.x + ((1 - c) * x * y - z * s) * v.y + ((1 - c) * x * z + y * s) * v.z;
  r.y = ((1 - c) * x * y + z * s) * v.x + ((1 - c) * y * y + c) * v.y + ((1 - c) * y * z - x * s) * v.z;
  r.z = ((1 - c) * x * z - y * s) * v.x + ((1 - c) * y * z + x * s) * v.y + ((1 - c) * z * z + c) * v.z;
  return r;
}

}  // namespace Util
