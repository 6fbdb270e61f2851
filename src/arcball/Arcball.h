#pragma once
// An arcball: turns a drag between two eye rays into a rotation about a sphere's centre.

#include <cassert>
#include <iostream>
#include <utility>

#include <CGAL/intersections.h>

#include "cgalUtil.h"

// The point of the ray nearest to `point`; the origin when `point` lies behind it.
template <class T>
typename T::Point_3 closestPointOnRay(const typename T::Point_3& rayOrigin, const typename T::Vector_3& rayDir,
                                      const typename T::Point_3& point)
{
  typename T::FT t = (rayDir * (point - rayOrigin)) / (rayDir * rayDir);
  if (t < 0) t = 0;
  return rayOrigin + t * rayDir;
}

// The nearer hit of the ray with the sphere. A miss, also when the origin lies inside the sphere,
// reports the ray's point nearest to the centre.
template <class T>
std::pair<bool, typename T::Point_3> findRaySphereIntersection(const typename T::Point_3& sphereCenter,
                                                               typename T::FT sphereRadius,
                                                               const typename T::Point_3& rayOrigin,
                                                               const typename T::Vector_3& rayDir)
{
  typedef typename T::FT FT;
  const FT a = rayDir * rayDir;
  const typename T::Vector_3 delta = rayOrigin - sphereCenter;
  const FT b = (2 * delta) * rayDir;
  const FT c = delta * delta - sphereRadius * sphereRadius;
  const FT discrim = b * b - 4 * a * c;
  if (discrim < 0) return {false, closestPointOnRay<T>(rayOrigin, rayDir, sphereCenter)};
  const FT t0 = (-b - std::sqrt(discrim)) / (2 * a);
  if (t0 < 0) return {false, closestPointOnRay<T>(rayOrigin, rayDir, sphereCenter)};
  return {true, rayOrigin + t0 * rayDir};
}

// A ray lying in the plane hits it at its origin; a miss reports the origin.
template <class T>
std::pair<bool, typename T::Point_3> findRayPlaneIntersection(const typename T::Point_3& planePoint,
                                                              const typename T::Vector_3& planeNormal,
                                                              const typename T::Point_3& rayOrigin,
                                                              const typename T::Vector_3& rayDir)
{
  const typename T::Plane_3 plane(planePoint, planeNormal);
  const typename T::Ray_3 ray(rayOrigin, rayDir);
  const auto hit = CGAL::intersection(plane, ray);
  if (hit) {
    if (const typename T::Point_3* p = boost::get<typename T::Point_3>(&*hit)) return {true, *p};
    if (const typename T::Ray_3* r = boost::get<typename T::Ray_3>(&*hit)) return {true, r->source()};
  }
  return {false, rayOrigin};
}

template <class T>
class Arcball {
 public:
  typedef typename T::Point_3 Point;
  typedef typename T::Vector_3 Vector;
  typedef Rotation_3<T> Rotation;

  Arcball() = default;

  // `eyeDir` is accepted for symmetry with the caller's view and not needed.
  void initialize(double arcBallRadius, const Point& eyePos, const Vector& /*eyeDir*/, const Vector& eyeUp,
                  const Point& sceneCenter)
  {
    mode_ = 0;
    arcBallRadius_ = arcBallRadius;
    eyePos_ = eyePos;
    sceneCenter_ = sceneCenter;
    eyeUp_ = eyeUp;
    clear();
  }

  // 0 intersects the eye rays with the sphere; anything else with the plane facing the eye.
  void setMode(int mode) { mode_ = mode; }

  void start(const Point& pos)
  {
    startPos_ = pos;
    curPos_ = pos;
    startPosValid_ = true;
    trace("start: ");
  }

  void move(const Point& pos)
  {
    curPos_ = pos;
    trace("move: ");
  }

  void clear()
  {
    startPosValid_ = false;
    startPos_ = Point(0, 0, 0);
    curPos_ = startPos_;
    trace("clear: ");
  }

  // The rotation carrying the start ray's hit towards the current one's, by twice their angle.
  // Requires start() since the last clear().
  Rotation getRotation() const
  {
    assert(startPosValid_);
    trace("");
    std::pair<bool, Point> oldResult, curResult;
    intersect(oldResult, curResult);
    Rotation result(Vector(0, 0, 1), 0);
    if (oldResult.first && curResult.first) {
      const Vector curVec = normalize<T>(curResult.second - sceneCenter_);
      const Vector oldVec = normalize<T>(oldResult.second - sceneCenter_);
      if (norm<T>(curVec - oldVec) > 1e-20) {
        result = quaternionToRotation(Quaternion<T>(0, curVec) / Quaternion<T>(0, oldVec));
      }
    }
    if (debugLevel_ > 0) std::cerr << "result=" << result.axis << " " << result.angle << "\n";
    return result;
  }

  // r0 first, then r1.
  static Rotation combineRotations(const Rotation& r0, const Rotation& r1)
  {
    return quaternionToRotation(rotationToQuaternion(r1) * rotationToQuaternion(r0));
  }

  void setDebugLevel(int level) const { debugLevel_ = level; }

 private:
  void intersect(std::pair<bool, Point>& oldResult, std::pair<bool, Point>& curResult) const
  {
    const Vector startDir = startPos_ - eyePos_;
    const Vector curDir = curPos_ - eyePos_;
    const Vector planeNormal = eyePos_ - sceneCenter_;
    if (mode_ == 0) {
      oldResult = findRaySphereIntersection<T>(sceneCenter_, arcBallRadius_, eyePos_, startDir);
      curResult = findRaySphereIntersection<T>(sceneCenter_, arcBallRadius_, eyePos_, curDir);
      if (!oldResult.first && !curResult.first) {
        // Off the ball entirely: spin in the screen plane instead of doing nothing.
        oldResult = {true, findRayPlaneIntersection<T>(sceneCenter_, planeNormal, eyePos_, startDir).second};
        curResult = {true, findRayPlaneIntersection<T>(sceneCenter_, planeNormal, eyePos_, curDir).second};
      }
    } else {
      oldResult = findRayPlaneIntersection<T>(sceneCenter_, planeNormal, eyePos_, startDir);
      curResult = findRayPlaneIntersection<T>(sceneCenter_, planeNormal, eyePos_, curDir);
    }
  }

  void trace(const char* what) const
  {
    if (debugLevel_ > 0) std::cerr << what << "startPos=" << startPos_ << " curPos=" << curPos_ << "\n";
  }

  int mode_ = 0;
  double arcBallRadius_ = 1.0;
  Point eyePos_ = Point(0, 0, 0);
  Vector eyeUp_ = Vector(0, 0, 0);
  bool startPosValid_ = false;
  Point startPos_ = Point(0, 0, 0);
  Point curPos_ = Point(0, 0, 0);
  Point sceneCenter_ = Point(0, 0, 0);
  mutable int debugLevel_ = 0;
};
