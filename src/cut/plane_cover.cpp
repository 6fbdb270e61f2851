// A loop covered through its best plane: laid flat, triangulated with points of its own inside,
// then drawn tight as a soap film.

#include "cut/plane_cover.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <queue>
#include <set>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_face_base_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include "cut/fair_faces.h"

namespace Cut {

namespace {

// About the most points a cover gets on its grid inside, besides one in from each of the loop's:
// enough for a smooth film over any loop, while the film's checks stay cheap.
const double MOST_INNER_POINTS = 1024;
// Rounds of moving the points of a film that passes through the surface; it is mended only where
// at most one in MEND_SHARE of its triangles does so: more is no wrinkle but a film laid out wrong,
// and mended it is creased.
const int MEND_ROUNDS = 3;
const std::size_t MEND_SHARE = 50;

typedef CGAL::Epick Flat;
// Per corner, its place among the cover's points; per triangle, how many times the loop must be
// crossed to reach it from outside.
typedef CGAL::Triangulation_vertex_base_with_info_2<std::size_t, Flat> CornerBase;
typedef CGAL::Triangulation_face_base_with_info_2<int, Flat> NestedBase;
typedef CGAL::Constrained_triangulation_face_base_2<Flat, NestedBase> TriangleBase;
typedef CGAL::Triangulation_data_structure_2<CornerBase, TriangleBase> FlatData;
// A loop whose shadow crosses itself has no cover through this plane: no point is made where it
// crosses.
typedef CGAL::Constrained_Delaunay_triangulation_2<Flat, FlatData, CGAL::No_constraint_intersection_tag> Flattened;

// The plane the polygon faces most, through its centre, with two directions along it that turn
// the polygon's way round.
struct Plane {
  Point3 origin;
  Vector3 u, v, normal;

  Flat::Point_2 flat(const Point3& p) const { return {(p - origin) * u, (p - origin) * v}; }
  double height(const Point3& p) const { return (p - origin) * normal; }
  Point3 lifted(const Flat::Point_2& q, double height) const
  {
    return origin + u * q.x() + v * q.y() + normal * height;
  }
};

std::optional<Plane> best_plane(const std::vector<Point3>& polygon)
{
  Vector3 normal(0, 0, 0);
  for (std::size_t k = 0; k < polygon.size(); ++k) {
    const Point3 &a = polygon[k], &b = polygon[(k + 1) % polygon.size()];
    normal = normal + CGAL::cross_product(a - CGAL::ORIGIN, b - CGAL::ORIGIN);
  }
  const double length = std::sqrt(normal.squared_length());
  if (!(length > 0)) return std::nullopt;
  normal = normal / length;
  const Vector3 across = std::abs(normal.x()) < 0.9 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  Vector3 u = across - normal * (across * normal);
  u = u / std::sqrt(u.squared_length());
  return Plane{weighted_centre(polygon), u, CGAL::cross_product(normal, u), normal};
}

// Each triangle marked with how many times the loop is crossed on the way to it from outside.
void mark_nesting(Flattened& flat)
{
  for (auto f = flat.all_faces_begin(); f != flat.all_faces_end(); ++f) f->info() = -1;
  std::queue<std::pair<Flattened::Face_handle, int>> next;
  next.push({flat.infinite_face(), 0});
  while (!next.empty()) {
    const auto [face, nesting] = next.front();
    next.pop();
    if (face->info() != -1) continue;
    face->info() = nesting;
    for (int k = 0; k < 3; ++k) {
      const Flattened::Face_handle across = face->neighbor(k);
      if (across->info() == -1) next.push({across, flat.is_constrained({face, k}) ? nesting + 1 : nesting});
    }
  }
}

bool in_loop(const Flattened::Face_handle& face)
{
  return face->info() % 2 == 1;
}

double squared_distance_to_loop(const Flat::Point_2& p, const std::vector<Flat::Point_2>& loop)
{
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < loop.size(); ++k) {
    nearest = std::min(nearest, CGAL::squared_distance(p, Flat::Segment_2(loop[k], loop[(k + 1) % loop.size()])));
  }
  return nearest;
}

// The length of the loop's edges, on average.
double mean_step(const std::vector<Flat::Point_2>& loop)
{
  double around = 0;
  for (std::size_t k = 0; k < loop.size(); ++k) {
    around += std::sqrt(CGAL::squared_distance(loop[k], loop[(k + 1) % loop.size()]));
  }
  return around / static_cast<double>(loop.size());
}

// Whether p lies inside the flat loop, at least `apart` from it and from every point `taken`. The
// search for p's triangle starts from `near`, the last one found, which is then p's.
bool room_at(const Flattened& flat, const std::vector<Flat::Point_2>& loop, const std::vector<Flat::Point_2>& taken,
             const Flat::Point_2& p, double apart, Flattened::Face_handle& near)
{
  near = flat.locate(p, near);
  if (flat.is_infinite(near) || !in_loop(near) || squared_distance_to_loop(p, loop) < apart * apart) return false;
  return std::none_of(taken.begin(), taken.end(),
                      [&](const Flat::Point_2& q) { return CGAL::squared_distance(p, q) < apart * apart; });
}

// Points inside the flat loop: one a little in from each of its points, so that every edge of the
// loop gets a triangle leaning inwards rather than one over two more of the loop's points (where
// the loop runs in steps along a wall of the solid, those would lie in the wall); and more on a
// square grid, about as far apart as the loop's own points, or farther where there would be too
// many inside it, or too many to look at over its bounds (a thin band across a wide box).
std::vector<Flat::Point_2> inner_points(const Flattened& flat, const std::vector<Flat::Point_2>& loop, double area)
{
  const CGAL::Bbox_2 box = CGAL::bbox_2(loop.begin(), loop.end());
  const double bounds = (box.xmax() - box.xmin()) * (box.ymax() - box.ymin());
  const double step =
      std::max({mean_step(loop), std::sqrt(area / MOST_INNER_POINTS), std::sqrt(bounds / (4 * MOST_INNER_POINTS))});
  std::vector<Flat::Point_2> points;
  Flattened::Face_handle near;
  for (std::size_t k = 0; k < loop.size(); ++k) {
    const Flat::Vector_2 along = loop[(k + 1) % loop.size()] - loop[(k + loop.size() - 1) % loop.size()];
    const double length = std::sqrt(along.squared_length());
    if (!(length > 0)) continue;
    // The loop runs anticlockwise: inside is on its left.
    const Flat::Point_2 in = loop[k] + along.perpendicular(CGAL::COUNTERCLOCKWISE) * (step / 2 / length);
    if (room_at(flat, loop, points, in, step / 4, near)) points.push_back(in);
  }
  for (double x = box.xmin() + step / 2; x < box.xmax(); x += step) {
    for (double y = box.ymin() + step / 2; y < box.ymax(); y += step) {
      const Flat::Point_2 p(x, y);
      if (room_at(flat, loop, points, p, step / 2, near)) points.push_back(p);
    }
  }
  return points;
}

// The loop's shadow with each point drawn halfway towards the middle of its neighbours, `rounds`
// times: where the loop runs in steps along a wall, its shadow folds back on itself at the steps,
// and the folds are smoothed out. The shadow only lays out the triangles; they keep the loop's own
// points.
std::vector<Flat::Point_2> smoothed(std::vector<Flat::Point_2> loop, int rounds)
{
  const std::size_t n = loop.size();
  for (int round = 0; round < rounds; ++round) {
    std::vector<Flat::Point_2> smooth;
    for (std::size_t k = 0; k < n; ++k) {
      smooth.push_back(CGAL::midpoint(loop[k], CGAL::midpoint(loop[(k + n - 1) % n], loop[(k + 1) % n])));
    }
    loop = std::move(smooth);
  }
  return loop;
}

// How far off the plane a point inside the flat loop starts: the loop's points' heights, each
// weighed by the inverse square of its distance, so that the film starts near the shape it will
// settle in, and settles in the few rounds it is smoothed.
double height_among(const Flat::Point_2& p, const std::vector<Flat::Point_2>& loop, const std::vector<Point3>& polygon,
                    const Plane& plane)
{
  double sum = 0, weights = 0;
  for (std::size_t k = 0; k < loop.size(); ++k) {
    const double weight = 1 / CGAL::squared_distance(p, loop[k]);
    sum += plane.height(polygon[k]) * weight;
    weights += weight;
  }
  return sum / weights;
}

// The triangles inside the flat loop, wound as it runs, over the polygon's points and the inner
// ones lifted as high as the loop around them; none where the loop's shadow, smoothed `rounds`
// times, crosses or touches itself.
std::optional<Cap> flat_cover(const std::vector<Point3>& polygon, const Plane& plane, int rounds)
{
  std::vector<Flat::Point_2> loop;
  for (const Point3& p : polygon) loop.push_back(plane.flat(p));
  loop = smoothed(loop, rounds);
  const double area = CGAL::polygon_area_2(loop.begin(), loop.end(), Flat());
  if (!(area > 0)) return std::nullopt;
  Flattened flat;
  std::vector<Point3> corners = polygon;
  try {
    std::vector<Flattened::Vertex_handle> placed;
    for (std::size_t k = 0; k < loop.size(); ++k) {
      placed.push_back(flat.insert(loop[k]));
      // Two points with one smoothed shadow: the loop touches itself there.
      if (flat.number_of_vertices() != k + 1) return std::nullopt;
      placed.back()->info() = k;
    }
    for (std::size_t k = 0; k < placed.size(); ++k) flat.insert_constraint(placed[k], placed[(k + 1) % placed.size()]);
    mark_nesting(flat);
    for (const Flat::Point_2& p : inner_points(flat, loop, area)) {
      flat.insert(p)->info() = corners.size();
      corners.push_back(plane.lifted(p, height_among(p, loop, polygon, plane)));
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  mark_nesting(flat);
  Cap cap;
  for (auto f = flat.finite_faces_begin(); f != flat.finite_faces_end(); ++f) {
    if (!in_loop(f)) continue;
    cap.push_back({corners[f->vertex(0)->info()], corners[f->vertex(1)->info()], corners[f->vertex(2)->info()]});
  }
  return cap;
}

// Each triangle's corners, by point: where a point of the film is moved, its triangles move too.
typedef std::map<Point3, std::vector<std::pair<std::size_t, int>>> Corners;

Corners corners_of(const Cap& cap)
{
  Corners corners;
  for (std::size_t t = 0; t < cap.size(); ++t) {
    for (int k = 0; k < 3; ++k) corners[cap[t][k]].push_back({t, k});
  }
  return corners;
}

Vector3 normal_of(const CapTriangle& t)
{
  return CGAL::cross_product(t[1] - t[0], t[2] - t[0]);
}

// A film being mended: its triangles, and the way each faced as it was laid out.
struct Mending {
  Cap& cap;
  std::vector<Vector3> facing;
  Corners corners;
};

// The points off the rim, each moved by `by`, where each stays inside the solid and every triangle
// at them then misses the surface and still faces the way it did as the film was laid out: turned
// over, it would fold the film.
bool moved_clear(Mending& film, const std::vector<Point3>& free, const Vector3& by, const Inside& inside)
{
  std::map<std::size_t, CapTriangle> moved;
  for (const Point3& p : free) {
    if (!inside.holds(p + by)) return false;
    for (const auto& [t, k] : film.corners.at(p)) {
      moved.emplace(t, film.cap[t]).first->second[k] = p + by;
    }
  }
  const auto sound = [&](const auto& triangle) {
    const auto& [t, now] = triangle;
    return normal_of(now) * film.facing[t] > 0 && clear_of_surface(now, inside);
  };
  if (!std::all_of(moved.begin(), moved.end(), sound)) return false;
  for (const auto& [t, triangle] : moved) film.cap[t] = triangle;
  film.corners = corners_of(film.cap);
  return true;
}

// Ways to move a triangle off the surface: along its normal and along the axes, each way as far as
// a quarter, a half and a whole of its edges' mean length.
std::vector<Vector3> moves_of(const CapTriangle& t)
{
  const double reach = (length(t[0], t[1]) + length(t[1], t[2]) + length(t[2], t[0])) / 3;
  const Vector3 normal = normal_of(t);
  std::vector<Vector3> ways{Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  if (normal.squared_length() > 0) ways.push_back(normal / std::sqrt(normal.squared_length()));
  std::vector<Vector3> moves;
  for (double share : {0.25, 0.5, 1.0}) {
    for (const Vector3& way : ways) {
      moves.push_back(way * (reach * share));
      moves.push_back(-way * (reach * share));
    }
  }
  return moves;
}

// The triangle's corners off the rim moved together by the first way that takes it off the surface.
bool moved_off(Mending& film, std::size_t t, const std::set<Point3>& rim, const Inside& inside)
{
  std::vector<Point3> free;
  for (const Point3& p : film.cap[t]) {
    if (rim.count(p) == 0) free.push_back(p);
  }
  if (free.empty()) return false;
  for (const Vector3& by : moves_of(film.cap[t])) {
    if (moved_clear(film, free, by, inside)) return true;
  }
  return false;
}

// Where a few triangles of the film pass through a wrinkle of the surface, as next to a border
// running along a crease, their corners off the border moved together a little, so that they and
// the triangles around them miss it. Whether the film then misses the surface.
bool mended_clear(Cap& cap, const std::set<Point3>& rim, const Inside& inside)
{
  Mending film{cap, {}, corners_of(cap)};
  for (const CapTriangle& t : cap) film.facing.push_back(normal_of(t));
  for (int round = 0; round < MEND_ROUNDS; ++round) {
    std::vector<std::size_t> through;
    for (std::size_t t = 0; t < cap.size(); ++t) {
      if (!clear_of_surface(cap[t], inside)) through.push_back(t);
    }
    if (through.empty()) return true;
    if (through.size() > cap.size() / MEND_SHARE) return false;
    bool moved = false;
    for (std::size_t t : through) {
      if (!clear_of_surface(cap[t], inside)) moved = moved_off(film, t, rim, inside) || moved;
    }
    if (!moved) return false;
  }
  return clear_of_surface(cap, inside);
}

// Every edge of the cover between two points of the polygon that the polygon does not join has
// its middle inside the solid: one lying along the surface, over a narrow tooth of the border,
// would have the cover touch the surface all along it, which its triangles, looked at a little
// shrunk, miss.
bool chords_inside(const Cap& cap, const std::vector<Point3>& polygon, const std::set<Point3>& rim,
                   const Inside& inside)
{
  std::set<std::pair<Point3, Point3>> sides;
  for (std::size_t k = 0; k < polygon.size(); ++k) {
    sides.insert(std::minmax(polygon[k], polygon[(k + 1) % polygon.size()]));
  }
  for (const CapTriangle& t : cap) {
    for (int k = 0; k < 3; ++k) {
      const Point3 &a = t[k], &b = t[(k + 1) % 3];
      const bool chord = rim.count(a) > 0 && rim.count(b) > 0 && sides.count(std::minmax(a, b)) == 0;
      if (chord && !inside.holds(CGAL::midpoint(a, b))) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Cap> cover_through_plane(const std::vector<Point3>& polygon, const Inside& inside, int smoothing)
{
  const auto repeated = std::adjacent_find(polygon.begin(), polygon.end());
  if (polygon.size() < 3 || repeated != polygon.end() || polygon.front() == polygon.back()) return std::nullopt;
  const std::optional<Plane> plane = best_plane(polygon);
  if (!plane) return std::nullopt;
  std::optional<Cap> cap = flat_cover(polygon, *plane, smoothing);
  if (!cap) return std::nullopt;
  const std::set<Point3> rim(polygon.begin(), polygon.end());
  fair_together(
      {&*cap}, [&rim](const Point3& p) { return rim.count(p) > 0; }, inside);
  if (!mended_clear(*cap, rim, inside) || !held_inside(*cap, inside) || !chords_inside(*cap, polygon, rim, inside) ||
      cross_each_other({&*cap})) {
    return std::nullopt;
  }
  return cap;
}

}  // namespace Cut
