// Making the faces of caps.

#include "cut/cap_faces.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>

#include "cut/fair_faces.h"
#include "cut/plane_cover.h"

namespace Cut {

namespace {

// Of a cap, every triangle is checked to lie inside up to this many; of a larger one, every k-th,
// k being its size over this rounded down: from this many to twice as many.
const std::size_t CHECKED_TRIANGLES = 64;
// A triangle shrunk by this share of the way to its middle no longer touches what it touched at
// its corners and edges.
const double SHRUNK = 1e-3;
// The triangles of least area over a polygon are sought among all of them, which takes the cube of
// its points' number: beyond this many, too long to wait for.
const std::size_t MOST_POINTS_SPANNED = 240;
// Of the triangles that could cover a span of the polygon, the lightest this many are tested
// against the surface: testing them all could take as many tests as the cube of the polygon's
// points.
const std::size_t MOST_TRIANGLES_TRIED_PER_SPAN = 8;
// Of triangles over a polygon whose areas tie, as over a flat one, those with shorter edges are
// taken: their squared edges weigh this share of their area.
const double EDGE_WEIGHT = 1e-3;

// The places in `a` and `b` of their nearest two points.
std::pair<std::size_t, std::size_t> nearest_pair(const std::vector<Point3>& a, const std::vector<Point3>& b)
{
  std::pair<std::size_t, std::size_t> best(0, 0);
  double nearest = CGAL::squared_distance(a[0], b[0]);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      const double apart = CGAL::squared_distance(a[i], b[j]);
      if (apart < nearest) {
        nearest = apart;
        best = {i, j};
      }
    }
  }
  return best;
}

// The sum of the polygon's triangles' area vectors from its first point: its shadow's area on
// the plane it faces most, along that plane's normal.
Vector3 vector_area(const std::vector<Point3>& polygon)
{
  Vector3 sum(0, 0, 0);
  for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
    sum = sum + CGAL::cross_product(polygon[k] - polygon[0], polygon[k + 1] - polygon[0]);
  }
  return sum / 2;
}

// One polygon lies round the other, as the rims of a face with a hole in it: they face opposite
// ways, and the smaller's centre is nearer the larger's than the larger's farthest point. Two
// faces apart, as the ends of a bent tube, are not one face.
bool one_round_other(const std::vector<Point3>& a, const std::vector<Point3>& b)
{
  const Vector3 area_a = vector_area(a), area_b = vector_area(b);
  if (!(area_a * area_b < 0)) return false;
  const bool a_larger = area_a.squared_length() > area_b.squared_length();
  const std::vector<Point3>& larger = a_larger ? a : b;
  const Point3 centre = weighted_centre(larger);
  double reach = 0;
  for (const Point3& p : larger) reach = std::max(reach, CGAL::squared_distance(p, centre));
  return CGAL::squared_distance(weighted_centre(a_larger ? b : a), centre) < reach;
}

}  // namespace

double length(const Point3& a, const Point3& b)
{
  return std::sqrt(CGAL::squared_distance(a, b));
}

// The points of a closed polygon weighted by the length of the edges along them: a point that
// stays put as the polygon is sampled more or less finely.
Point3 weighted_centre(const std::vector<Point3>& polygon)
{
  return weighted_centre(std::vector<std::vector<Point3>>{polygon});
}

Point3 weighted_centre(const std::vector<std::vector<Point3>>& polygons)
{
  Vector3 sum(0, 0, 0);
  double total = 0;
  for (const std::vector<Point3>& polygon : polygons) {
    for (std::size_t k = 0; k < polygon.size(); ++k) {
      const Point3& a = polygon[k];
      const Point3& b = polygon[(k + 1) % polygon.size()];
      sum = sum + (CGAL::midpoint(a, b) - CGAL::ORIGIN) * length(a, b);
      total += length(a, b);
    }
  }
  if (!(total > 0)) return polygons.front().front();
  return CGAL::ORIGIN + sum / total;
}

Cap reversed(Cap cap)
{
  for (CapTriangle& t : cap) std::swap(t[1], t[2]);
  return cap;
}

Kernel::Triangle_3 shrunk(const Kernel::Triangle_3& t)
{
  const Point3 middle = CGAL::centroid(t[0], t[1], t[2]);
  const auto in = [&](int k) { return middle + (t[k] - middle) * (1 - SHRUNK); };
  return Kernel::Triangle_3(in(0), in(1), in(2));
}

bool held_inside(const Cap& cap, const Inside& inside)
{
  const std::size_t step = std::max<std::size_t>(1, cap.size() / CHECKED_TRIANGLES);
  for (std::size_t k = 0; k < cap.size(); k += step) {
    if (!inside.holds(CGAL::centroid(cap[k][0], cap[k][1], cap[k][2]))) return false;
  }
  return true;
}

bool clear_of_surface(const CapTriangle& t, const Inside& inside)
{
  return inside.clear(shrunk(Kernel::Triangle_3(t[0], t[1], t[2])));
}

bool clear_of_surface(const Cap& cap, const Inside& inside)
{
  return std::all_of(cap.begin(), cap.end(), [&inside](const CapTriangle& t) { return clear_of_surface(t, inside); });
}

// The polygon's edges (the last back to the first too when it is closed), each to a point inside,
// when no spoke to its points leaves the solid. `on_surface(k)`: point k lies on the surface.
std::optional<Cap> fan(const std::vector<Point3>& polygon, const std::optional<Point3>& hub, const Inside& inside,
                       const std::function<bool(std::size_t)>& on_surface, bool closed)
{
  if (!hub) return std::nullopt;
  for (std::size_t k = 0; k < polygon.size(); ++k) {
    if (polygon[k] != *hub && !inside.clear(polygon[k], *hub, on_surface(k), false)) return std::nullopt;
  }
  Cap cap;
  const std::size_t edges = closed ? polygon.size() : polygon.size() - 1;
  for (std::size_t k = 0; k < edges; ++k) {
    const Point3& a = polygon[k];
    const Point3& b = polygon[(k + 1) % polygon.size()];
    // A seam through the hub itself has nothing to close there.
    if (a != *hub && b != *hub) cap.push_back({a, b, *hub});
  }
  // Spokes that stay inside can still hold triangles that a fold of the surface runs through.
  if (!clear_of_surface(cap, inside)) return std::nullopt;
  return cap;
}

// Triangles over the polygon's own points, found by the hole filler's search of a Delaunay space
// alone, running along the polygon; none when it finds none, or when they would cross the surface
// or leave the solid.
std::optional<Cap> cap_over_points(const std::vector<Point3>& polygon, const Inside& inside)
{
  // The filler's Delaunay space is searched by walking through it, and with inexact predicates
  // that walk can go round in circles for ever: the same points, tested exactly.
  std::vector<CGAL::Epick::Point_3> points;
  for (const Point3& p : polygon) points.emplace_back(p.x(), p.y(), p.z());
  std::vector<CGAL::Triple<int, int, int>> found;
  try {
    CGAL::Polygon_mesh_processing::triangulate_hole_polyline(
        points, std::back_inserter(found),
        CGAL::parameters::use_delaunay_triangulation(true).do_not_use_cubic_algorithm(true));
  } catch (const CGAL::Failure_exception&) {
    // Points in one plane or on one line leave the filler's space without volume.
    return std::nullopt;
  }
  if (found.empty()) return std::nullopt;
  const int n = static_cast<int>(polygon.size());
  // The filler winds its triangles one way or the other.
  bool along = false;
  for (const auto& t : found) {
    const int c[3] = {t.first, t.second, t.third};
    for (int k = 0; k < 3; ++k) along = along || c[(k + 1) % 3] == (c[k] + 1) % n;
  }
  Cap cap;
  for (const auto& t : found) {
    cap.push_back({polygon[t.first], polygon[along ? t.second : t.third], polygon[along ? t.third : t.second]});
  }
  if (!clear_of_surface(cap, inside) || !held_inside(cap, inside)) return std::nullopt;
  return cap;
}

std::optional<Cap> ring_between(const std::vector<Point3>& one, const std::vector<Point3>& other, const Inside& inside)
{
  if (one.size() < 2 || other.size() < 2 || !one_round_other(one, other)) return std::nullopt;
  const std::pair<std::size_t, std::size_t> start = nearest_pair(one, other);
  const std::size_t n = one.size(), m = other.size();
  // The polygons run opposite ways round the hole: the other taken backwards, both run alike.
  const auto a = [&](std::size_t i) { return one[(start.first + i) % n]; };
  const auto b = [&](std::size_t j) { return other[(start.second + m - j % m) % m]; };
  Cap ring;
  for (std::size_t i = 0, j = 0; i < n || j < m;) {
    const bool along_one =
        j == m || (i < n && CGAL::squared_distance(a(i + 1), b(j)) <= CGAL::squared_distance(a(i), b(j + 1)));
    if (along_one) {
      ring.push_back({a(i), a(i + 1), b(j)});
      ++i;
    } else {
      ring.push_back({b(j + 1), b(j), a(i)});
      ++j;
    }
  }
  if (!clear_of_surface(ring, inside) || !held_inside(ring, inside)) return std::nullopt;
  return ring;
}

// The loop's points in the order a cap runs round it: against the piece's surface.
std::vector<Point3> cap_polygon(const Mesh& mesh, const Loop& loop)
{
  std::vector<Point3> polygon;
  for (auto h = loop.rbegin(); h != loop.rend(); ++h) polygon.push_back(mesh.point(mesh.target(*h)));
  return polygon;
}

namespace {

// The triangles over the whole polygon, given per span from point i to point j the point its
// triangle on chord (i, j) takes, each running the polygon's way.
Cap triangles_under(const std::vector<Point3>& polygon, const std::vector<std::vector<std::size_t>>& apex)
{
  Cap cap;
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, polygon.size() - 1}};
  while (!spans.empty()) {
    const auto [i, j] = spans.back();
    spans.pop_back();
    if (j == i + 1) continue;
    const std::size_t k = apex[i][j];
    cap.push_back({polygon[i], polygon[k], polygon[j]});
    spans.push_back({i, k});
    spans.push_back({k, j});
  }
  return cap;
}

}  // namespace

std::optional<Cap> least_area_over_points(const std::vector<Point3>& polygon, const Inside& inside)
{
  const std::size_t n = polygon.size();
  if (n < 3 || n > MOST_POINTS_SPANNED) return std::nullopt;
  // The tests below may find no order in what they meet: a face of the surface without area, or a
  // triangle lying in the plane of one, as over a flat side. Such a chord or triangle is not used.
  const auto unless_refused = [](const auto& test) {
    try {
      return test();
    } catch (const CGAL::Failure_exception&) {
      return false;
    }
  };
  // A chord is usable where it crosses no face and its middle lies inside: across a thin wall, yes;
  // across the hollow the wall bends round, no.
  const auto usable = [&](std::size_t i, std::size_t j) {
    const Point3 &a = polygon[i], &b = polygon[j];
    return unless_refused(
        [&] { return a != b && inside.clear(a, b, true, true) && inside.holds(CGAL::midpoint(a, b)); });
  };
  // A triangle with no area gives the faces around it nothing to be tested against.
  const auto spans_inside = [&](const Point3& a, const Point3& b, const Point3& c) {
    return unless_refused([&] { return !CGAL::collinear(a, b, c) && clear_of_surface(CapTriangle{a, b, c}, inside); });
  };
  const auto weight = [&](std::size_t i, std::size_t k, std::size_t j) {
    const Point3 &a = polygon[i], &b = polygon[k], &c = polygon[j];
    const double area = std::sqrt(CGAL::cross_product(b - a, c - a).squared_length()) / 2;
    return area +
           EDGE_WEIGHT * (CGAL::squared_distance(a, b) + CGAL::squared_distance(b, c) + CGAL::squared_distance(a, c));
  };
  // Per span of the polygon from point i to point j, the least weight of triangles over it and the
  // point its triangle on chord (i, j) takes; spans no triangles can cover stay infinite.
  const double none = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> least(n, std::vector<double>(n, none));
  std::vector<std::vector<std::size_t>> apex(n, std::vector<std::size_t>(n, n));
  for (std::size_t i = 0; i + 1 < n; ++i) least[i][i + 1] = 0;
  // Testing chords and triangles against the surface costs most: per span, its chord only where
  // triangles could cover it, and its lightest triangles in turn until one stays inside, but no
  // more than a few: where the surface pokes through those, the span is left uncovered.
  std::vector<std::pair<double, std::size_t>> candidates;
  for (std::size_t span = 2; span < n; ++span) {
    for (std::size_t i = 0; i + span < n; ++i) {
      const std::size_t j = i + span;
      candidates.clear();
      for (std::size_t k = i + 1; k < j; ++k) {
        const double sum = least[i][k] + least[k][j];
        if (sum < none) candidates.push_back({sum + weight(i, k, j), k});
      }
      // The polygon's first and last points are joined by its own edge.
      const bool edge = i == 0 && j == n - 1;
      if (candidates.empty() || !(edge || usable(i, j))) continue;
      const std::size_t tried = std::min(candidates.size(), MOST_TRIANGLES_TRIED_PER_SPAN);
      std::partial_sort(candidates.begin(), candidates.begin() + tried, candidates.end());
      for (std::size_t c = 0; c < tried; ++c) {
        const auto [total, k] = candidates[c];
        if (!spans_inside(polygon[i], polygon[k], polygon[j])) continue;
        least[i][j] = total;
        apex[i][j] = k;
        break;
      }
    }
  }
  if (apex[0][n - 1] == n) return std::nullopt;
  const Cap cap = triangles_under(polygon, apex);
  if (!held_inside(cap, inside) || cross_each_other({&cap})) return std::nullopt;
  return cap;
}

std::optional<Cap> cover_or_film(const std::vector<Point3>& polygon, const Inside& inside)
{
  if (auto cap = cover_through_plane(polygon, inside)) return cap;
  return film_across(polygon, inside);
}

// A loop closed on its own: by a fan from its own centre, or over its own points, or through its
// plane, or by a film across it, or by the triangles of least area over its points, or not at all.
Cap close_alone(const Mesh& mesh, const Loop& loop, const Inside& inside)
{
  const std::vector<Point3> polygon = cap_polygon(mesh, loop);
  const auto surface_point = [](std::size_t) { return true; };
  if (auto cap = fan(polygon, inside.near(weighted_centre(polygon)), inside, surface_point, true)) return *cap;
  if (auto cap = cap_over_points(polygon, inside)) return *cap;
  if (auto cap = cover_or_film(polygon, inside)) return *cap;
  return least_area_over_points(polygon, inside).value_or(Cap());
}

}  // namespace Cut
