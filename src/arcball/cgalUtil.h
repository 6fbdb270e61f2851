#pragma once
// Rotations in axis-angle form and the quaternions that compose them, over a CGAL kernel.

#include <algorithm>
#include <cmath>

#include <CGAL/Kernel/global_functions_3.h>
#include <CGAL/Vector_3.h>

#include "math.h"

template <class T>
typename T::FT norm(const typename T::Vector_3& v)
{
  return std::sqrt(v * v);
}

// The zero vector (and only it) normalises to itself; a NaN length divides.
template <class T>
typename T::Vector_3 normalize(const typename T::Vector_3& v)
{
  const typename T::FT n = std::sqrt(v * v);
  return n != 0 ? v / n : v;
}

// A turn by `angle` radians, right-handed about `axis`. The axis need not be of unit length.
template <class T>
struct Rotation_3 {
  typedef typename T::Vector_3 Vector_3;
  typedef typename T::FT Real;

  Vector_3 axis;
  Real angle;

  Rotation_3(const Vector_3& axis_, Real angle_) : axis(axis_), angle(angle_) {}
};

template <class T>
struct Quaternion {
  typedef typename T::FT Real;
  typedef CGAL::Vector_3<T> Vector_3;

  Real scalar;
  Vector_3 vector;

  Quaternion(Real scalar_, const Vector_3& vector_) : scalar(scalar_), vector(vector_) {}
};

// The Hamilton product.
template <class T>
Quaternion<T> operator*(const Quaternion<T>& q, const Quaternion<T>& r)
{
  return Quaternion<T>(q.scalar * r.scalar - q.vector * r.vector,
                       (q.scalar * r.vector + r.scalar * q.vector) + CGAL::cross_product(q.vector, r.vector));
}

// q times the inverse of r; r must not be zero.
template <class T>
Quaternion<T> operator/(const Quaternion<T>& q, const Quaternion<T>& r)
{
  const typename T::FT sqrNorm = sqr(r.scalar) + r.vector * r.vector;
  const Quaternion<T> inverse(r.scalar / sqrNorm, (-r.vector) / sqrNorm);
  return q * inverse;
}

template <class T>
Quaternion<T> rotationToQuaternion(const Rotation_3<T>& rot)
{
  const typename T::FT theta = 0.5 * rot.angle;
  return Quaternion<T>(std::cos(theta), std::sin(theta) * normalize<T>(rot.axis));
}

// Rounding can push the cosine of a product of unit quaternions just past 1: it is clamped, so a
// turned piece never gets a NaN angle.
template <class T>
Rotation_3<T> quaternionToRotation(const Quaternion<T>& q)
{
  return Rotation_3<T>(normalize<T>(q.vector), 2 * std::acos(std::clamp<typename T::FT>(q.scalar, -1, 1)));
}
