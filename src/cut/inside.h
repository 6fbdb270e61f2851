#pragma once
// Where the model's solid is: whether a point lies inside it, and whether a segment stays inside.

#include <optional>
#include <vector>

#include "cut/mesh.h"
#include "cut/triangle_grid.h"

namespace Cut {

// Tests against the solid's surface, by a grid of its faces.
class Inside {
 public:
  explicit Inside(const Mesh& surface);

  // Inside the solid and off its surface: most rays from it cross the surface an odd number of
  // times (an open surface lets some escape).
  bool holds(const Point3& p) const;

  // A point inside near p: p itself, or else the middle of the deepest stretch inside that a ray
  // from p enters first, such as the middle of the slab under a flat face that p lies on.
  std::optional<Point3> near(const Point3& p) const;

  // The middle of the stretch inside the solid that begins at p, a point of its surface, along its
  // normal one way or the other.
  std::optional<Point3> beneath(const Point3& p, const Vector3& normal) const;

  // How far from p, a point of its surface, the ray from p along d leaves the solid, as a multiple
  // of d: the surface's faces at p itself are passed. None where the ray runs out of the solid at p,
  // or never leaves it.
  std::optional<double> exit_along(const Point3& p, const Vector3& d) const;

  // The segment crosses no face of the solid: lying along one, as on a flat side or along an
  // edge, only touches it. An end on the surface is looked at from a little off it.
  bool clear(const Point3& a, const Point3& b, bool a_on_surface, bool b_on_surface) const;
  // The triangle meets no face of the solid.
  bool clear(const Kernel::Triangle_3& triangle) const { return !_grid.meets(triangle); }

 private:
  // Where the ray crosses the surface, as multiples of its direction, nearest first.
  std::vector<double> crossings(const Kernel::Ray_3& ray) const;

  TriangleGrid _grid;
  double _on_surface = 0;
};

}  // namespace Cut
