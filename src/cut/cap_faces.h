#pragma once
// The faces a cap is made of: fans from a point inside, triangles over a loop's own points, and the
// loop closed on its own.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "cut/borders.h"
#include "cut/inside.h"
#include "cut/piece_scene.h"

namespace Cut {

typedef std::vector<CapTriangle> Cap;

// The triangle turned to start at its least corner: the same for the same triangle wound alike.
template <typename Corners>
Corners least_first(Corners t)
{
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

// The distance between two points.
double length(const Point3& a, const Point3& b);
// The points of a closed polygon weighted by the length of the edges along them: a point that
// stays put as the polygon is sampled more or less finely.
Point3 weighted_centre(const std::vector<Point3>& polygon);
// The same over several polygons, each closed on itself.
Point3 weighted_centre(const std::vector<std::vector<Point3>>& polygons);
// The cap facing the other way: for the piece on the other side.
Cap reversed(Cap cap);
// The triangle shrunk a little towards its middle: what it touches only at its corners and edges,
// such as the surface along a cap's border or the cap's other triangles, it then misses.
Kernel::Triangle_3 shrunk(const Kernel::Triangle_3& t);
// Some of the cap's triangles, a few dozen spread over it, have their middles inside the solid.
bool held_inside(const Cap& cap, const Inside& inside);
// The triangle, shrunk, meets no face of the solid's surface.
bool clear_of_surface(const CapTriangle& t, const Inside& inside);
// No triangle of the cap, shrunk, meets the solid's surface.
bool clear_of_surface(const Cap& cap, const Inside& inside);
// The polygon's edges (the last back to the first too when it is closed), each to a point inside,
// when no spoke to its points leaves the solid. `on_surface(k)`: point k lies on the surface.
std::optional<Cap> fan(const std::vector<Point3>& polygon, const std::optional<Point3>& hub, const Inside& inside,
                       const std::function<bool(std::size_t)>& on_surface, bool closed);
// Triangles over the polygon's own points, found by the hole filler's search of a Delaunay space
// alone, running along the polygon; none when it finds none, or when they would cross the surface
// or leave the solid.
std::optional<Cap> cap_over_points(const std::vector<Point3>& polygon, const Inside& inside);
// A ring between two polygons that bound one face with a hole in it, as the cut across a tube
// leaves, each given in the order a cap runs round it: triangles from one to the other, started
// where they come nearest and taking the shorter step across each time; none where the polygons do
// not lie one round the other, or the ring would cross the surface or leave the solid.
std::optional<Cap> ring_between(const std::vector<Point3>& one, const std::vector<Point3>& other, const Inside& inside);
// The loop's points in the order a cap runs round it: against the piece's surface.
std::vector<Point3> cap_polygon(const Mesh& mesh, const Loop& loop);
// The triangles over the polygon's own points of least area (and, among equals, shortest edges),
// of those whose edges and faces stay inside: across a thin wall, the strip from one side of it to
// the other. None for a polygon of more points than such a search can take in good time.
std::optional<Cap> least_area_over_points(const std::vector<Point3>& polygon, const Inside& inside);
// The polygon covered through its plane, or else spanned by a film: faces that close a loop when
// nothing nearer to hand does, knowing nothing of the faces around them.
std::optional<Cap> cover_or_film(const std::vector<Point3>& polygon, const Inside& inside);
// A loop closed on its own: by a fan from its own centre, or over its own points, or through its
// plane, or by a film across it, or by the triangles of least area over its points, or not at all.
Cap close_alone(const Mesh& mesh, const Loop& loop, const Inside& inside);

}  // namespace Cut
