#pragma once
// Small numeric helpers: random numbers, angles, and vectors in single precision.

#include <assimp/types.h>

namespace Util {

// Uniform in [left, right], both included, from rand(); start-up seeds it once.
float random(float left, float right);
// Right-handed cross product in single precision.
aiVector3D cross(const aiVector3D& v1, const aiVector3D& v2);
float to_degree(float radian);
float to_radian(float degree);
// `v` turned by `angle` degrees about the unit vector `axis`.
aiVector3D rotate(float angle, const aiVector3D& v, const aiVector3D& axis);

}  // namespace Util
