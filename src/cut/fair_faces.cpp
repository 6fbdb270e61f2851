// Fairing cut faces: a fan divided into rings and smoothed, and the faces of a network drawn
// together as one film.

#include "cut/fair_faces.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/box_intersection_d.h>
#include <CGAL/intersections.h>

#include "util/cores.h"

namespace Cut {

namespace {

// Rounds of moving every inner point to the weighted middle of its neighbours: enough for a face
// of a few hundred points to settle, though a film of thousands stops short.
const int SMOOTHING_ROUNDS = 200;
// Before faces are drawn together, edges longer than this many times the border's are split, up
// to this many times over: enough for a spoke across a limb.
const double LONGEST_EDGE = 2;
const int REFINING_PASSES = 3;
// Where splitting all those would make the film finer than it may be, only the longest are split:
// the length past which edges are split grows by this much at a time, while it stays below the
// border's edges by the most.
const double LONGER_EDGE = 1.5;
const double LONGEST_SPLIT_EDGE = 16;
// A film is split no finer than this: the checks that it stays inside and crosses nothing grow
// with its triangles, and on a large model they would cost more than the rest of the cut.
const std::size_t MOST_REFINED_TRIANGLES = 8192;
// A film larger than this is drawn one way only and taken only where nothing in it is wrong: the
// film over a whole network of a model of a quarter million faces can be three times as large, and
// each of its checks then costs a twentieth of the cut.
const std::size_t MOST_TRIANGLES_DRAWN_EVERY_WAY = 2 * MOST_REFINED_TRIANGLES;
// Faces drawn together are weighed anew from their shape this many times, over those rounds or
// while they settle.
const int TIGHTENING_PASSES = 10;
// Steps of drawing a film tight per pass, and how small its points' pull, against the first, is
// taken as settled.
const int SETTLING_STEPS = 20;
const double SETTLED = 1e-4;
// Rounds of drawing a film, the first with no face held, the others with those that went wrong
// held: each costs drawing it and at least one full check.
const int HOLDING_ROUNDS = 3;
// The most rings a fan is divided into: every ring has as many points as the rim, so more would
// crowd the middle while the face gets little smoother.
const double MOST_RINGS = 4;
// A fan with a longer rim is left as it is: the rings' points and the checks that they stay
// inside would cost more than the rest of the cut.
const std::size_t MOST_RIM_POINTS = 256;
// A shared face is drawn tight after the caps are made only where that takes at least this share
// off its area: the films drawn with the network are drawn as tight as they may be already.
const double LEAST_SETTLING_GAIN = 0.01;
// Nor where it draws a moving point nearer another than this share of its border's edges: points
// drawn into a corner of the border leave slivers that the model's single floats fold.
const double NEAREST_SETTLED_POINTS = 0.001;
// Such a face is refined no finer than this: every face of every cut is looked at, and one so
// drawn is drawn on its own, not as one of many faces meeting along seams.
const std::size_t MOST_SETTLED_TRIANGLES = MOST_REFINED_TRIANGLES / 4;

// Triangles whose crossings are told exactly: rounded, the parts of a triangle split in its own
// plane, as a film is refined, are found crossing one another. Each as made, and shrunk as
// `gather` makes it.
struct Gathered {
  CapTriangle corners;
  CGAL::Epick::Triangle_3 shrunk;
};
typedef std::vector<Gathered> Triangles;
// A triangle's box, and the triangle's place among them.
typedef CGAL::Box_intersection_d::Box_with_info_d<double, 3, std::size_t> TriangleBox;

// The fan's hub and its rim, in the order the fan runs round; none when the face is not one fan
// closed round its hub.
std::optional<std::pair<Point3, std::vector<Point3>>> closed_fan(const Cap& face)
{
  if (face.size() < 3) return std::nullopt;
  const Point3 hub = face.front()[2];
  std::vector<Point3> rim;
  for (std::size_t k = 0; k < face.size(); ++k) {
    const CapTriangle& t = face[k];
    if (t[2] != hub || t[1] != face[(k + 1) % face.size()][0]) return std::nullopt;
    rim.push_back(t[0]);
  }
  return std::make_pair(hub, rim);
}

// Rings from the hub out to the rim: enough that a spoke's steps are about as long as the rim's
// edges, up to MOST_RINGS.
std::size_t ring_count(const Point3& hub, const std::vector<Point3>& rim)
{
  double edges = 0, longest_spoke = 0;
  for (std::size_t k = 0; k < rim.size(); ++k) {
    edges += std::sqrt(CGAL::squared_distance(rim[k], rim[(k + 1) % rim.size()]));
    longest_spoke = std::max(longest_spoke, std::sqrt(CGAL::squared_distance(rim[k], hub)));
  }
  const double step = edges / static_cast<double>(rim.size());
  if (!(step > 0)) return 1;
  const double wanted = std::ceil(longest_spoke / step);
  return static_cast<std::size_t>(std::clamp(wanted, 1.0, MOST_RINGS));
}

// Faces as points and the triangles over them, by the places of their corners; only the points
// marked moving are smoothed.
struct Film {
  std::vector<Point3> points;
  std::vector<std::array<std::size_t, 3>> triangles;
  std::vector<bool> moving;
  std::vector<std::size_t> face;  // per triangle, the face it belongs to, where the film joins several

  std::size_t add(const Point3& p, bool moves)
  {
    points.push_back(p);
    moving.push_back(moves);
    return points.size() - 1;
  }

  CapTriangle triangle(std::size_t t) const
  {
    const auto& c = triangles[t];
    return {points[c[0]], points[c[1]], points[c[2]]};
  }
};

// The fan divided along its spokes into rings, each a step nearer the rim. Every ring's points are
// its own, even where the rim runs through a point twice, so the faces always join up.
Film rings(const Point3& hub, const std::vector<Point3>& rim, std::size_t count)
{
  Film film;
  const std::size_t n = rim.size();
  std::vector<std::vector<std::size_t>> ring(count + 1);
  ring[0].assign(n, film.add(hub, true));
  for (std::size_t r = 1; r <= count; ++r) {
    const double share = static_cast<double>(r) / static_cast<double>(count);
    for (const Point3& p : rim)
      ring[r].push_back(r == count ? film.add(p, false) : film.add(hub + (p - hub) * share, true));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    film.triangles.push_back({ring[1][i], ring[1][j], ring[0][0]});
    for (std::size_t r = 1; r < count; ++r) {
      film.triangles.push_back({ring[r + 1][i], ring[r + 1][j], ring[r][j]});
      film.triangles.push_back({ring[r + 1][i], ring[r][j], ring[r][i]});
    }
  }
  return film;
}

// The film's edges, each once: their ends, per triangle the edge facing each of its corners, and
// per moving point its neighbours, each with the edge to it.
struct Edges {
  std::vector<std::pair<std::size_t, std::size_t>> ends;
  std::vector<std::array<std::size_t, 3>> facing;
  std::vector<std::pair<std::size_t, std::vector<std::pair<std::size_t, std::size_t>>>> around;
  // Per triangle, whether an earlier one is the same the other way round: the cores of two pieces
  // over the seam between them, whose area is there once.
  std::vector<bool> twin;
};

Edges edges_of(const Film& film)
{
  Edges edges;
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> index;
  std::set<std::array<std::size_t, 3>> seen;
  for (const auto& t : film.triangles) {
    edges.twin.push_back(seen.count(least_first(std::array<std::size_t, 3>{t[0], t[2], t[1]})) > 0);
    seen.insert(least_first(t));
    std::array<std::size_t, 3> facing;
    for (int k = 0; k < 3; ++k) {
      const auto ends = std::minmax(t[(k + 1) % 3], t[(k + 2) % 3]);
      const auto [at, added] = index.emplace(ends, edges.ends.size());
      if (added) edges.ends.push_back(ends);
      facing[k] = at->second;
    }
    edges.facing.push_back(facing);
  }
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> near(film.points.size());
  for (std::size_t e = 0; e < edges.ends.size(); ++e) {
    const auto [a, b] = edges.ends[e];
    if (film.moving[a]) near[a].push_back({b, e});
    if (film.moving[b]) near[b].push_back({a, e});
  }
  for (std::size_t p = 0; p < near.size(); ++p) {
    if (!near[p].empty()) edges.around.emplace_back(p, std::move(near[p]));
  }
  return edges;
}

// Per edge, a weight that grows the nearer its ends are: the inverse square of its length, so
// that a point near a fan's hub, whose neighbours along its ring are close, is drawn mostly along
// the ring. Equal weights would keep a fan a cone over its border, every wave of the border running
// as a pleat to the hub; these let the waves die out inwards, as they do in a soap film.
std::vector<double> nearness(const Film& film, const Edges& edges)
{
  std::vector<double> weights;
  for (const auto& [a, b] : edges.ends) {
    const double apart = CGAL::squared_distance(film.points[a], film.points[b]);
    weights.push_back(apart > 0 ? 1 / apart : 0);
  }
  return weights;
}

// Per edge, the cotangents of the angles facing it, halved: moving each point to the middle of
// its neighbours so weighed takes away area, as a soap film does, whatever the shape of the
// triangles. Edges facing obtuse angles may weigh less than nothing; they count as none, so that
// every point stays among its neighbours.
std::vector<double> cotangents(const Film& film, const Edges& edges)
{
  std::vector<double> weights(edges.ends.size(), 0);
  for (std::size_t t = 0; t < film.triangles.size(); ++t) {
    if (edges.twin[t]) continue;
    for (int k = 0; k < 3; ++k) {
      const auto& corners = film.triangles[t];
      const Point3& c = film.points[corners[k]];
      const Vector3 a = film.points[corners[(k + 1) % 3]] - c, b = film.points[corners[(k + 2) % 3]] - c;
      const double twice_area = std::sqrt(CGAL::cross_product(a, b).squared_length());
      if (twice_area > 0) weights[edges.facing[t][k]] += a * b / twice_area / 2;
    }
  }
  return weights;
}

// Each moving point in turn to the weighted middle of its neighbours, `rounds` times.
void smooth(Film& film, const Edges& edges, const std::vector<double>& weight, int rounds)
{
  for (int round = 0; round < rounds; ++round) {
    for (const auto& [p, neighbours] : edges.around) {
      Vector3 sum(0, 0, 0);
      double weights = 0;
      for (const auto& [n, e] : neighbours) {
        if (!(weight[e] > 0)) continue;
        sum = sum + (film.points[n] - CGAL::ORIGIN) * weight[e];
        weights += weight[e];
      }
      if (weights > 0) film.points[p] = CGAL::ORIGIN + sum / weights;
    }
  }
}

double dot(const std::vector<Vector3>& a, const std::vector<Vector3>& b)
{
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

// The moving points drawn, by conjugate gradients from where they are, towards where each is the
// weighted middle of its neighbours: where rounds of moving each in turn settle too, but in far
// fewer steps, so that the middle of a wide film settles as well as its rim. At most `steps`.
void settle(Film& film, const Edges& edges, const std::vector<double>& weight, int steps)
{
  const std::size_t n = edges.around.size();
  std::vector<std::size_t> unknown(film.points.size(), n);  // per point, its place among those moved
  std::vector<double> diagonal(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (const auto& [q, e] : edges.around[i].second) diagonal[i] += std::max(weight[e], 0.0);
    if (diagonal[i] > 0) unknown[edges.around[i].first] = i;
  }
  // Each moved point's pull on itself less that of its neighbours that are moved too; the pull of
  // those that stay is `held`.
  const auto pulled = [&](const std::vector<Vector3>& x) {
    std::vector<Vector3> y(n, Vector3(0, 0, 0));
    for (std::size_t i = 0; i < n; ++i) {
      if (!(diagonal[i] > 0)) continue;
      y[i] = x[i] * diagonal[i];
      for (const auto& [q, e] : edges.around[i].second) {
        if (weight[e] > 0 && unknown[q] < n) y[i] = y[i] - x[unknown[q]] * weight[e];
      }
    }
    return y;
  };
  std::vector<Vector3> x(n, Vector3(0, 0, 0)), held(n, Vector3(0, 0, 0));
  for (std::size_t i = 0; i < n; ++i) {
    if (!(diagonal[i] > 0)) continue;
    x[i] = film.points[edges.around[i].first] - CGAL::ORIGIN;
    for (const auto& [q, e] : edges.around[i].second) {
      if (weight[e] > 0 && unknown[q] == n) held[i] = held[i] + (film.points[q] - CGAL::ORIGIN) * weight[e];
    }
  }
  std::vector<Vector3> r = pulled(x);
  for (std::size_t i = 0; i < n; ++i) r[i] = held[i] - r[i];
  std::vector<Vector3> d = r;
  double rr = dot(r, r);
  const double enough = rr * SETTLED * SETTLED;
  for (int step = 0; step < steps && rr > enough; ++step) {
    const std::vector<Vector3> ad = pulled(d);
    const double along = dot(d, ad);
    if (!(along > 0)) break;
    const double alpha = rr / along;
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = x[i] + d[i] * alpha;
      r[i] = r[i] - ad[i] * alpha;
    }
    const double next = dot(r, r);
    for (std::size_t i = 0; i < n; ++i) d[i] = r[i] + d[i] * (next / rr);
    rr = next;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (diagonal[i] > 0) film.points[edges.around[i].first] = CGAL::ORIGIN + x[i];
  }
}

// How a film is drawn tight: settled, or by rounds of moving each point in turn, which leave it
// short of settled, its middle less drawn than its rim. A film drawn the whole way often bulges
// out of the solid where one drawn so far stays in.
enum class Drawing { settled, in_rounds };

// The film drawn tight as a soap film, its weights taken anew from its shape after each pass.
void tighten(Film& film, Drawing drawing, int passes = TIGHTENING_PASSES)
{
  const Edges edges = edges_of(film);
  for (int pass = 0; pass < passes; ++pass) {
    if (drawing == Drawing::settled) {
      settle(film, edges, cotangents(film, edges), SETTLING_STEPS);
    } else {
      smooth(film, edges, cotangents(film, edges), SMOOTHING_ROUNDS / TIGHTENING_PASSES);
    }
  }
}

Cap triangles_of(const Film& film)
{
  Cap face;
  for (std::size_t t = 0; t < film.triangles.size(); ++t) face.push_back(film.triangle(t));
  return face;
}

// The faces as one film, joined where they share points; the `held` points stay.
Film welded(const std::vector<Cap*>& faces, const std::function<bool(const Point3&)>& held)
{
  Film film;
  std::map<Point3, std::size_t> place;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (const CapTriangle& t : *faces[f]) {
      std::array<std::size_t, 3> corners;
      for (int k = 0; k < 3; ++k) {
        const auto found = place.find(t[k]);
        corners[k] = found != place.end() ? found->second : place[t[k]] = film.add(t[k], !held(t[k]));
      }
      film.triangles.push_back(corners);
      film.face.push_back(f);
    }
  }
  return film;
}

// The mean length of the edges between two points that stay: the border's.
double held_step(const Film& film)
{
  double total = 0;
  std::size_t count = 0;
  for (const auto& t : film.triangles) {
    for (int k = 0; k < 3; ++k) {
      const std::size_t a = t[k], b = t[(k + 1) % 3];
      if (film.moving[a] || film.moving[b]) continue;
      total += std::sqrt(CGAL::squared_distance(film.points[a], film.points[b]));
      ++count;
    }
  }
  return count > 0 ? total / static_cast<double>(count) : 0;
}

// Of the four-sided a, p, q, d, whether it is split along a to q, the shorter diagonal, rather than
// p to d; of two alike, the one from the first point added.
bool across_a(const Film& film, std::size_t a, std::size_t q, std::size_t p, std::size_t d)
{
  const double aq = CGAL::squared_distance(film.points[a], film.points[q]);
  const double pd = CGAL::squared_distance(film.points[p], film.points[d]);
  if (aq != pd) return aq < pd;
  return std::min(a, q) < std::min(p, d);
}

// Every edge longer than `longest` and not between two points that stay split at its middle, and
// the triangles along it with it: a fan to a far point gets points along its spokes, so that it
// can bend as a film would. Each triangle keeps its winding.
void refine(Film& film, double longest)
{
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> middles;
  const auto middle = [&](std::size_t a, std::size_t b) -> std::optional<std::size_t> {
    if (!film.moving[a] && !film.moving[b]) return std::nullopt;
    if (!(CGAL::squared_distance(film.points[a], film.points[b]) > longest * longest)) return std::nullopt;
    const auto [at, added] = middles.emplace(std::minmax(a, b), film.points.size());
    if (added) film.add(CGAL::midpoint(film.points[a], film.points[b]), true);
    return at->second;
  };
  std::vector<std::array<std::size_t, 3>> triangles;
  std::vector<std::size_t> face;
  for (std::size_t t = 0; t < film.triangles.size(); ++t) {
    const auto c = film.triangles[t];
    std::optional<std::size_t> m[3];
    int split = 0;
    for (int k = 0; k < 3; ++k) split += (m[k] = middle(c[k], c[(k + 1) % 3])).has_value();
    // The first split edge from the corner k on, the corners and middles round from there.
    int k = 0;
    while (split > 0 && split < 3 && !(m[k] && !m[(k + 2) % 3])) ++k;
    const std::size_t a = c[k], b = c[(k + 1) % 3], d = c[(k + 2) % 3];
    std::vector<std::array<std::size_t, 3>> parts;
    if (split == 0) parts = {c};
    if (split == 1) parts = {{a, *m[k], d}, {*m[k], b, d}};
    if (split == 2) {
      const std::size_t p = *m[k], q = *m[(k + 1) % 3];
      parts = {{p, b, q}};
      // The rest is four-sided; its diagonal is taken the same way whichever way the triangle is
      // wound, so that two pieces' cores over the same seam stay one face.
      if (across_a(film, a, q, p, d)) {
        parts.insert(parts.end(), {{a, p, q}, {a, q, d}});
      } else {
        parts.insert(parts.end(), {{a, p, d}, {p, q, d}});
      }
    }
    if (split == 3) parts = {{c[0], *m[0], *m[2]}, {*m[0], c[1], *m[1]}, {*m[2], *m[1], c[2]}, {*m[0], *m[1], *m[2]}};
    for (const auto& part : parts) {
      triangles.push_back(part);
      face.push_back(film.face[t]);
    }
  }
  film.triangles = std::move(triangles);
  film.face = std::move(face);
}

// The film's triangles back in the faces they came from.
std::vector<Cap> split(const Film& film, std::size_t faces)
{
  std::vector<Cap> split(faces);
  for (std::size_t t = 0; t < film.triangles.size(); ++t) split[film.face[t]].push_back(film.triangle(t));
  return split;
}

CGAL::Epick::Point_3 exact(const Point3& p)
{
  return CGAL::Epick::Point_3(p.x(), p.y(), p.z());
}

CGAL::Epick::Triangle_3 exact(const CapTriangle& t)
{
  return CGAL::Epick::Triangle_3(exact(t[0]), exact(t[1]), exact(t[2]));
}

CGAL::Epick::Triangle_3 shrunk_exact(const CapTriangle& t)
{
  const Kernel::Triangle_3 in = shrunk(Kernel::Triangle_3(t[0], t[1], t[2]));
  return CGAL::Epick::Triangle_3(exact(in[0]), exact(in[1]), exact(in[2]));
}

// The faces' triangles, shrunk, so that those that only touch along their edges and corners miss
// each other; but degenerate ones, which cannot be tested against others, and a triangle that
// another face holds the other way round (the cores of two pieces over the seam between them),
// which is looked at once. Per triangle the face it belongs to.
void gather(const std::vector<const Cap*>& faces, Triangles& triangles, std::vector<std::size_t>& owner)
{
  std::map<CapTriangle, std::size_t> seen;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (const CapTriangle& t : *faces[f]) {
      const CGAL::Epick::Triangle_3 triangle = shrunk_exact(t);
      const auto twin = seen.find(least_first(CapTriangle{t[0], t[2], t[1]}));
      if (triangle.is_degenerate() || (twin != seen.end() && twin->second != f)) continue;
      seen.emplace(least_first(t), f);
      triangles.push_back({t, triangle});
      owner.push_back(f);
    }
  }
}

// No triangle crosses the solid's surface, and triangles spread over the face have their middles
// inside. A face drawn tight can bulge out of the solid along its border, where it meets the
// surface without crossing it: a sample of its triangles finds most such faces, not all.
bool stays_inside(const Cap& face, const Inside& inside)
{
  return clear_of_surface(face, inside) && held_inside(face, inside);
}

// Whether the points of `b` all lie strictly on one side of the plane through `a`, so that the two
// cannot meet.
bool beside_plane(const CGAL::Epick::Triangle_3& a, const CGAL::Epick::Triangle_3& b)
{
  const CGAL::Orientation first = CGAL::orientation(a[0], a[1], a[2], b[0]);
  return first != CGAL::COPLANAR && CGAL::orientation(a[0], a[1], a[2], b[1]) == first &&
         CGAL::orientation(a[0], a[1], a[2], b[2]) == first;
}

// Whether two triangles meet. CGAL's test first checks, exactly, that neither is degenerate, which
// costs more than the orientations that settle most pairs, those apart by a plane: they go first.
bool meet(const CGAL::Epick::Triangle_3& a, const CGAL::Epick::Triangle_3& b)
{
  return !beside_plane(a, b) && !beside_plane(b, a) && CGAL::do_intersect(a, b);
}

// Whether the triangle's edge across from its corner k meets the other triangle. Most such edges
// lie wholly on one side of the other's plane, which settles it at once.
bool edge_across_meets(const CapTriangle& t, int k, const CGAL::Epick::Triangle_3& other)
{
  const CGAL::Epick::Point_3 p = exact(t[(k + 1) % 3]), q = exact(t[(k + 2) % 3]);
  const CGAL::Orientation side = CGAL::orientation(other[0], other[1], other[2], p);
  if (side != CGAL::COPLANAR && CGAL::orientation(other[0], other[1], other[2], q) == side) return false;
  return CGAL::do_intersect(CGAL::Epick::Segment_3(p, q), other);
}

// How many corners the two triangles share, and the places in the first and in the second of one
// of them.
struct Shared {
  int corners = 0;
  std::pair<int, int> at;
};
Shared shared_corners(const CapTriangle& a, const CapTriangle& b)
{
  Shared shared;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (a[i] != b[j]) continue;
      ++shared.corners;
      shared.at = {i, j};
    }
  }
  return shared;
}

// Whether two triangles that share one corner meet beyond it: where the edge of either across
// from it meets the other. Shrunk, two triangles that cross near their common corner miss each
// other.
bool meet_beyond_corner(const CapTriangle& a, const CapTriangle& b, std::pair<int, int> corner)
{
  const CGAL::Epick::Triangle_3 ea = exact(a), eb = exact(b);
  if (ea.is_degenerate() || eb.is_degenerate()) return false;
  return edge_across_meets(a, corner.first, eb) || edge_across_meets(b, corner.second, ea);
}

// Whether two triangles share one corner and meet beyond it.
bool meet_beyond_common_corner(const CapTriangle& a, const CapTriangle& b)
{
  const Shared shared = shared_corners(a, b);
  return shared.corners == 1 && meet_beyond_corner(a, b, shared.at);
}

// Calls `found` with each pair of faces, lower first, of which a triangle of one crosses one of
// the other, a face paired with itself where it folds over itself, but for pairs that `known`
// says need not be looked at again, and whether they cross; and, `at_corners`, with those of which
// a triangle meets one of the other only beyond a corner they share, which shrunk triangles miss.
// The `fixed` triangles count as a face after the others.
template <class Known, class Found>
void each_crossing(const Triangles& triangles, const std::vector<std::size_t>& owner, std::size_t faces, Known known,
                   Found found, bool at_corners = false)
{
  std::vector<TriangleBox> boxes;
  for (std::size_t k = 0; k < triangles.size(); ++k) boxes.emplace_back(triangles[k].shrunk.bbox(), k);
  const auto test = [&](const TriangleBox& a, const TriangleBox& b) {
    const auto pair = std::minmax(owner[a.info()], owner[b.info()]);
    // A faired face may fold over itself, which its triangles show as well; the fixed triangles
    // are not faired, and what they cross of their own is not looked at.
    if (pair.first == faces || known(pair)) return;
    const Gathered &x = triangles[a.info()], &y = triangles[b.info()];
    bool crossing = true;
    try {
      crossing = meet(x.shrunk, y.shrunk);
    } catch (const CGAL::Failure_exception&) {
      // Triangles too thin to tell: taken as crossing, so the faces stay as they were.
    }
    if (crossing || (at_corners && meet_beyond_common_corner(x.corners, y.corners))) found(pair, crossing);
  };
  CGAL::box_self_intersection_d(boxes.begin(), boxes.end(), test);
}

typedef std::set<std::pair<std::size_t, std::size_t>> Pairs;

Pairs crossing_pairs(const Triangles& triangles, const std::vector<std::size_t>& owner, std::size_t faces)
{
  Pairs crossing;
  each_crossing(
      triangles, owner, faces, [&crossing](const auto& pair) { return crossing.count(pair) > 0; },
      [&crossing](const auto& pair, bool) { crossing.insert(pair); });
  return crossing;
}

// Per face, and for the `fixed` triangles last, whether a triangle of it crosses one of another.
std::vector<bool> crossing_faces(const Triangles& triangles, const std::vector<std::size_t>& owner, std::size_t faces)
{
  std::vector<bool> crossing(faces + 1, false);
  each_crossing(
      triangles, owner, faces, [&crossing](const auto& pair) { return crossing[pair.first] && crossing[pair.second]; },
      [&crossing](const auto& pair, bool) { crossing[pair.first] = crossing[pair.second] = true; });
  return crossing;
}

// What is wrong with a film's faces: the pairs that cross (see `crossing_pairs`), and per face,
// whether it crosses the solid's surface or leaves the solid.
struct Faults {
  Pairs crossing;
  std::vector<bool> leaving;

  // Per face, whether it leaves the solid here but did not `before`.
  std::vector<bool> leaving_anew(const Faults& before) const
  {
    std::vector<bool> anew(leaving.size());
    for (std::size_t f = 0; f < leaving.size(); ++f) anew[f] = leaving[f] && !before.leaving[f];
    return anew;
  }

  bool leaving_since(const Faults& before) const
  {
    const std::vector<bool> anew = leaving_anew(before);
    return std::any_of(anew.begin(), anew.end(), [](bool l) { return l; });
  }

  bool none() const
  {
    return crossing.empty() && std::none_of(leaving.begin(), leaving.end(), [](bool l) { return l; });
  }

  // Per face, whether it is wrong here but was not `before`: it crosses a face it did not cross,
  // or leaves the solid where it did not.
  std::vector<bool> new_since(const Faults& before) const
  {
    std::vector<bool> wrong = leaving_anew(before);
    for (const auto& pair : crossing) {
      if (before.crossing.count(pair) == 0) wrong[pair.first] = wrong[pair.second] = true;
    }
    return wrong;
  }
};

// The faces' triangles, shrunk as `gather` makes them, and per triangle its face.
std::pair<Triangles, std::vector<std::size_t>> gathered(const std::vector<Cap>& faces)
{
  std::vector<const Cap*> each;
  for (const Cap& face : faces) each.push_back(&face);
  std::pair<Triangles, std::vector<std::size_t>> made;
  gather(each, made.first, made.second);
  return made;
}

Pairs crossing_pairs(const std::vector<Cap>& faces)
{
  const auto [triangles, owner] = gathered(faces);
  return crossing_pairs(triangles, owner, faces.size());
}

// A film's checks are what drawing it costs most: the crossings are looked for on a core of their
// own while the faces are followed along the surface.
Faults faults_of(const std::vector<Cap>& faces, const Inside& inside)
{
  std::future<Pairs> crossing = std::async(std::launch::async, [&faces] { return crossing_pairs(faces); });
  std::vector<bool> leaving(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) leaving[f] = !faces[f].empty() && !stays_inside(faces[f], inside);
  return Faults{crossing.get(), std::move(leaving)};
}

// Whether no face crosses another or leaves the solid, each looked at on a core of its own: once
// either look finds a fault, the look along the surface stops at the next face and the look for
// crossings tests no more pairs.
bool clean(const std::vector<Cap>& faces, const Inside& inside)
{
  std::atomic<bool> wrong{false};
  std::future<void> crossing = std::async(std::launch::async, [&faces, &wrong] {
    const auto [triangles, owner] = gathered(faces);
    each_crossing(
        triangles, owner, faces.size(), [&wrong](const auto&) { return wrong.load(); },
        [&wrong](const auto&, bool) { wrong = true; });
  });
  for (std::size_t f = 0; f < faces.size() && !wrong; ++f) {
    if (!faces[f].empty() && !stays_inside(faces[f], inside)) wrong = true;
  }
  crossing.get();
  return !wrong;
}

// The film's points the `share` of the way from `before` to `after`, as faces.
std::vector<Cap> drawn(Film& film, const std::vector<Point3>& before, const std::vector<Point3>& after, double share,
                       std::size_t faces)
{
  for (std::size_t p = 0; p < before.size(); ++p) film.points[p] = before[p] + (after[p] - before[p]) * share;
  return split(film, faces);
}

// A way of drawing a film: how many pairs of its faces cross, and the faces.
typedef std::pair<std::size_t, std::vector<Cap>> Way;

// How many pairs cross in the way, if one was found; else more than in any.
std::size_t pairs_of(const std::optional<Way>& way)
{
  return way ? way->first : std::numeric_limits<std::size_t>::max();
}

// The length of the sum of the face's triangles' area vectors: the area of its border's shadow on
// the plane it lies flattest in, which any face on that border has at least.
double vector_area(const Cap& face)
{
  Vector3 sum(0, 0, 0);
  for (const CapTriangle& t : face) sum = sum + CGAL::cross_product(t[1] - t[0], t[2] - t[0]);
  return std::sqrt(sum.squared_length()) / 2;
}

double area_of(const Cap& face)
{
  double area = 0;
  for (const CapTriangle& t : face) area += std::sqrt(CGAL::cross_product(t[1] - t[0], t[2] - t[0]).squared_length());
  return area / 2;
}

double area_of(const std::vector<Cap>& faces)
{
  double area = 0;
  for (const Cap& face : faces) area += area_of(face);
  return area;
}

// A film drawn tight, back in its faces, and whether nothing in it is wrong.
struct Drawn {
  std::vector<Cap> faces;
  bool clean;
  std::size_t crossing;  // pairs of faces that cross
};

// The faces that went wrong held too; whether any was not held yet.
bool hold(std::vector<bool>& held, const std::vector<bool>& wrong)
{
  bool more = false;
  for (std::size_t f = 0; f < wrong.size(); ++f) {
    more = more || (wrong[f] && !held[f]);
    held[f] = held[f] || wrong[f];
  }
  return more;
}

// Whether one drawn film is better than another: clean, else with fewer pairs of faces crossing,
// else tighter.
bool better(const Drawn& one, const Drawn& other)
{
  if (one.clean != other.clean) return one.clean;
  if (one.crossing != other.crossing) return one.crossing < other.crossing;
  return area_of(one.faces) < area_of(other.faces);
}

// The film drawn tight: the whole way, or less far, where no face then crosses a face or the
// surface, folds over itself or leaves the solid. Faces made one by one may do so already where
// many meet, and the film should still draw the others tight. Where every way has faults, the
// farthest way where no two faces cross that did not as the film was, and no face leaves the solid
// that did not, is taken where it is the whole way or crosses nothing. Where it keeps old crossings
// less far, or where there is none, the faces that went wrong the whole way are held as they were
// and the rest drawn again, up to the last round: a face that bulges out of the solid only at the
// end of the way often keeps the others from going far enough to part their old crossings. Drawing
// often parts many old crossings while it makes a new one, and holding faces keeps theirs: once
// faces are held, the way taken is the one where the fewest pairs cross, if fewer than as the film
// was, whether anew or not, but never one where a face leaves the solid anew. On a tie the first
// round's way with no new faults wins, then a later round's. A way with no faults is taken before
// any other, however much less far it goes; where it stops short of the whole way, the faces that
// went wrong the whole way are held and the rest drawn again, and of the ways with no faults the
// one with the least area is taken. None where no way is clean, none keeps only old faults, and
// none crosses less without leaving the solid anew.
std::optional<Drawn> tightened(Film film, Drawing drawing, std::size_t faces, const Inside& inside)
{
  const std::vector<Point3> before = film.points;
  const std::vector<bool> moving = film.moving;
  std::optional<Faults> was;
  // Of the ways where no face leaves the solid anew, the one with the fewest pairs crossing, where
  // that is fewer than as the film was.
  std::optional<Way> fewest;
  // The first round's way with no new faults, where it keeps old crossings.
  std::optional<Way> first_fair;
  // Of the ways with nothing wrong, the tightest: the one with the least area, as a soap film.
  std::optional<std::pair<double, std::vector<Cap>>> tightest;
  std::vector<bool> held(faces, false);
  for (int round = 0; round < HOLDING_ROUNDS; ++round) {
    if (std::all_of(held.begin(), held.end(), [](bool h) { return h; })) break;
    film.points = before;
    film.moving = moving;
    for (std::size_t t = 0; t < film.triangles.size(); ++t) {
      if (held[film.face[t]])
        for (std::size_t p : film.triangles[t]) film.moving[p] = false;
    }
    tighten(film, drawing);
    const std::vector<Point3> after = film.points;
    std::optional<Way> fair;  // the farthest way with no new faults
    bool whole = false;       // and whether it goes the whole way
    std::vector<bool> first_wrong;
    // Old crossings often part only late on the way, and a face often leaves the solid only at
    // its end: three quarters of the way is tried before half.
    for (double share : {1.0, 0.75, 0.5, 0.25}) {
      if (share < 1 && round > 0) break;
      std::vector<Cap> moved = drawn(film, before, after, share, faces);
      const Faults faults = faults_of(moved, inside);
      if (faults.none()) {
        if (share == 1 && round == 0) return Drawn{std::move(moved), true, 0};
        const double area = area_of(moved);
        if (!tightest || area < tightest->first) tightest.emplace(area, std::move(moved));
        break;
      }
      if (!was) was = faults_of(drawn(film, before, after, 0, faces), inside);
      const std::vector<bool> wrong = faults.new_since(*was);
      const std::size_t crossing = faults.crossing.size();
      if (!fair && std::none_of(wrong.begin(), wrong.end(), [](bool w) { return w; })) {
        fair.emplace(crossing, moved);
        whole = share == 1;
      }
      if (first_wrong.empty()) first_wrong = wrong;
      if (!faults.leaving_since(*was) && crossing < std::min(pairs_of(fewest), was->crossing.size()))
        fewest.emplace(crossing, std::move(moved));
    }
    if (tightest) {
      // A clean way short of the whole may be less tight than the whole way with the faces that
      // went wrong on it held as they were.
      if (!hold(held, first_wrong)) break;
      continue;
    }
    if (fair && round == 0 && fair->first > 0 && !whole) {
      first_fair = std::move(fair);
    } else if (fair && (round == 0 || (fair->first <= pairs_of(fewest) && fair->first < pairs_of(first_fair)))) {
      return Drawn{std::move(fair->second), false, fair->first};
    } else if (fair) {
      break;
    }
    hold(held, first_wrong);
  }
  if (tightest) return Drawn{std::move(tightest->second), true, 0};
  if (fewest && fewest->first < pairs_of(first_fair)) return Drawn{std::move(fewest->second), false, fewest->first};
  if (first_fair) return Drawn{std::move(first_fair->second), false, first_fair->first};
  return std::nullopt;
}

// The film with its long edges split, up to REFINING_PASSES times over and to no more than `most`
// triangles: the longest only, where splitting all would make it finer than that.
Film refined_film(const Film& film, std::size_t most)
{
  Film refined = film;
  const double step = held_step(film);
  for (int pass = 0; pass < REFINING_PASSES && step > 0; ++pass) {
    std::optional<Film> finer;
    for (double longest = LONGEST_EDGE * step; !finer && longest <= LONGEST_SPLIT_EDGE * step; longest *= LONGER_EDGE) {
      Film tried = refined;
      refine(tried, longest);
      if (tried.triangles.size() <= most) finer = std::move(tried);
    }
    if (!finer || finer->triangles.size() == refined.triangles.size()) break;
    refined = std::move(*finer);
  }
  return refined;
}

// A film too large to be drawn every way: settled, the whole way, half or a quarter of it, and only a
// way with nothing wrong is taken.
std::optional<Drawn> drawn_clean(Film film, std::size_t faces, const Inside& inside)
{
  const std::vector<Point3> before = film.points;
  tighten(film, Drawing::settled);
  const std::vector<Point3> after = film.points;
  for (double share : {1.0, 0.5, 0.25}) {
    std::vector<Cap> moved = drawn(film, before, after, share, faces);
    if (clean(moved, inside)) return Drawn{std::move(moved), true, 0};
  }
  return std::nullopt;
}

// The film drawn every way that may do better: settled and in rounds, refined where it can be and
// as made. A film clean at once is tried once, one that is not up to four times.
std::optional<Drawn> drawn_best(const Film& film, std::size_t faces, const Inside& inside)
{
  const Film refined = refined_film(film, MOST_REFINED_TRIANGLES);
  // The refined film bends more freely, and a film settled is drawn tighter than one drawn in
  // rounds; but where one is drawn with faults left, another may be drawn with none, or fewer.
  std::vector<const Film*> films{&film};
  if (refined.points.size() > film.points.size()) films.insert(films.begin(), &refined);
  std::optional<Drawn> taken;
  for (const Film* each : films) {
    for (Drawing drawing : {Drawing::settled, Drawing::in_rounds}) {
      if (taken && taken->clean) break;
      std::optional<Drawn> way = tightened(*each, drawing, faces, inside);
      if (way && (!taken || better(*way, *taken))) taken = std::move(way);
    }
  }
  return taken;
}

// The places of a face's triangles among a piece's caps.
typedef std::vector<std::size_t> Places;
// A face two pieces share: the places of its triangles in the first piece's caps, and in the same
// order those of the same triangles, the other way round, in the second's.
typedef std::pair<Places, Places> SharedFace;

// Per pair of pieces, the first the lower, the face they share. A triangle that the caps hold more
// than once the same way is no part of a face between two pieces alone: a face with one is left
// out, and stays as it is.
std::map<std::pair<std::size_t, std::size_t>, SharedFace> shared_faces(const std::vector<Cap>& caps)
{
  struct Held {
    std::size_t piece, place, copies;
  };
  std::map<CapTriangle, Held> held;  // the first piece to hold it, the place there, and how often held
  for (std::size_t piece = 0; piece < caps.size(); ++piece) {
    for (std::size_t k = 0; k < caps[piece].size(); ++k) {
      const auto [at, first] = held.emplace(least_first(caps[piece][k]), Held{piece, k, 1});
      if (!first) ++at->second.copies;
    }
  }
  std::map<std::pair<std::size_t, std::size_t>, SharedFace> faces;
  std::set<std::pair<std::size_t, std::size_t>> repeating;
  for (std::size_t piece = 0; piece < caps.size(); ++piece) {
    for (std::size_t k = 0; k < caps[piece].size(); ++k) {
      const CapTriangle& t = caps[piece][k];
      const auto other = held.find(least_first(CapTriangle{t[0], t[2], t[1]}));
      if (other == held.end() || other->second.piece <= piece) continue;
      const std::pair<std::size_t, std::size_t> pieces{piece, other->second.piece};
      if (held.at(least_first(t)).copies > 1 || other->second.copies > 1) repeating.insert(pieces);
      SharedFace& face = faces[pieces];
      face.first.push_back(k);
      face.second.push_back(other->second.place);
    }
  }
  for (const auto& pieces : repeating) faces.erase(pieces);
  return faces;
}

// How many triangles of all the caps each point is a corner of.
std::map<Point3, std::size_t> corner_counts(const std::vector<Cap>& caps)
{
  std::map<Point3, std::size_t> count;
  for (const Cap& cap : caps) {
    for (const CapTriangle& t : cap) {
      for (const Point3& p : t) ++count[p];
    }
  }
  return count;
}

// The face's triangles as a film whose moving points are those inside it that no other face has:
// not on its border, and a corner of the caps' triangles only where it is one of the face's, in
// either piece.
Film shared_film(const Cap& face, const std::map<Point3, std::size_t>& corners)
{
  std::set<std::pair<Point3, Point3>> edges;
  std::map<Point3, std::size_t> in_face;
  for (const CapTriangle& t : face) {
    for (int k = 0; k < 3; ++k) {
      edges.insert({t[k], t[(k + 1) % 3]});
      ++in_face[t[k]];
    }
  }
  std::set<Point3> border;
  for (const auto& [a, b] : edges) {
    if (edges.count({b, a}) == 0) border.insert({a, b});
  }
  const auto moves = [&](const Point3& p) { return border.count(p) == 0 && corners.at(p) == 2 * in_face.at(p); };
  Film film;
  std::map<Point3, std::size_t> place;
  for (const CapTriangle& t : face) {
    std::array<std::size_t, 3> c;
    for (int k = 0; k < 3; ++k) {
      const auto found = place.find(t[k]);
      c[k] = found != place.end() ? found->second : place[t[k]] = film.add(t[k], moves(t[k]));
    }
    film.triangles.push_back(c);
    film.face.push_back(0);
  }
  return film;
}

CGAL::Bbox_3 box_of(const CapTriangle& t)
{
  return t[0].bbox() + t[1].bbox() + t[2].bbox();
}

CGAL::Bbox_3 box_of(const std::vector<Point3>& points)
{
  CGAL::Bbox_3 box;
  for (const Point3& p : points) box += p.bbox();
  return box;
}

// The triangles of the caps whose boxes meet `box`, but for those at the places `skipped` of each
// piece: those of the two `pieces`, and those of the others.
std::pair<Cap, Cap> triangles_near(const std::vector<Cap>& caps, const std::pair<std::size_t, std::size_t>& pieces,
                                   const std::vector<std::set<std::size_t>>& skipped, const CGAL::Bbox_3& box)
{
  std::pair<Cap, Cap> near;
  for (std::size_t piece = 0; piece < caps.size(); ++piece) {
    Cap& into = piece == pieces.first || piece == pieces.second ? near.first : near.second;
    for (std::size_t k = 0; k < caps[piece].size(); ++k) {
      const CapTriangle& t = caps[piece][k];
      if (skipped[piece].count(k) == 0 && CGAL::do_overlap(box, box_of(t))) into.push_back(t);
    }
  }
  return near;
}

// Whether two triangles of cut faces cross. Apart, where their shrunk copies meet. Sharing a
// corner, where the edge of either across from it meets the other: a face drawn tight on its own
// runs along the faces it meets at its seams, and shrunk, as `gather` makes them, two triangles
// that cross near their common corner miss each other. Sharing an edge, they meet only along it,
// unless they lie folded onto each other, which `creases` tells.
bool faces_cross(const CapTriangle& a, const CapTriangle& b)
{
  const Shared shared = shared_corners(a, b);
  if (shared.corners > 1) return false;
  if (shared.corners == 1) return meet_beyond_corner(a, b, shared.at);
  if (exact(a).is_degenerate() || exact(b).is_degenerate()) return false;
  try {
    return meet(shrunk_exact(a), shrunk_exact(b));
  } catch (const CGAL::Failure_exception&) {
    return true;
  }
}

// The triangles of `others` that a triangle of the face crosses.
std::set<CapTriangle> crossed_by(const Cap& face, const Cap& others)
{
  std::vector<TriangleBox> a, b;
  for (std::size_t k = 0; k < face.size(); ++k) a.emplace_back(box_of(face[k]), k);
  for (std::size_t k = 0; k < others.size(); ++k) b.emplace_back(box_of(others[k]), k);
  std::set<CapTriangle> crossed;
  CGAL::box_intersection_d(a.begin(), a.end(), b.begin(), b.end(), [&](const TriangleBox& x, const TriangleBox& y) {
    if (faces_cross(face[x.info()], others[y.info()])) crossed.insert(others[y.info()]);
  });
  return crossed;
}

// Whether an edge of the film with a moving end is shorter than `shortest`.
bool crowded(const Film& film, double shortest)
{
  for (const auto& t : film.triangles) {
    for (int k = 0; k < 3; ++k) {
      const std::size_t a = t[k], b = t[(k + 1) % 3];
      if ((film.moving[a] || film.moving[b]) &&
          CGAL::squared_distance(film.points[a], film.points[b]) < shortest * shortest)
        return true;
    }
  }
  return false;
}

// The film's edges along which its two triangles turn from each other by more than a right angle:
// a soap film bends smoothly, and a film folded so sharply has folded over itself.
std::set<std::pair<std::size_t, std::size_t>> creases(const Film& film)
{
  std::map<std::pair<std::size_t, std::size_t>, Vector3> normal_along;
  std::set<std::pair<std::size_t, std::size_t>> creased;
  for (std::size_t t = 0; t < film.triangles.size(); ++t) {
    const CapTriangle c = film.triangle(t);
    const Vector3 normal = CGAL::cross_product(c[1] - c[0], c[2] - c[0]);
    const auto& corners = film.triangles[t];
    for (int k = 0; k < 3; ++k) {
      const auto edge = std::minmax(corners[k], corners[(k + 1) % 3]);
      const auto [at, first] = normal_along.emplace(edge, normal);
      if (!first && !(at->second * normal > 0)) creased.insert(edge);
    }
  }
  return creased;
}

// Whether the film creases along an edge where it did not with its points `before`, whose creases
// are looked for once, where the film has any.
bool creased_anew(const Film& film, const std::vector<Point3>& before,
                  std::optional<std::set<std::pair<std::size_t, std::size_t>>>& creased)
{
  const std::set<std::pair<std::size_t, std::size_t>> now = creases(film);
  if (now.empty()) return false;
  if (!creased) {
    Film was = film;
    was.points = before;
    creased = creases(was);
  }
  return !std::includes(creased->begin(), creased->end(), now.begin(), now.end());
}

// The face drawn tight from the film made of it, refined and as made, the whole way, half or a
// quarter of it: of each the first way that takes enough off its area, crowds no points, creases
// nowhere it did not, stays inside, does not fold over itself, and crosses none of the caps'
// triangles, but for those `gone`, that the face did not; of the two the one with less area. A
// refined film drawn tight has less area, but may have to stop shorter of it.
std::optional<Cap> settled_clear(const Film& made, const Cap& face, const std::vector<Cap>& caps,
                                 const std::pair<std::size_t, std::size_t>& pieces,
                                 const std::vector<std::set<std::size_t>>& gone, const Inside& inside)
{
  const double area = area_of(face);
  // No face spans its border with less area than the length of its vector area, that of a flat one.
  if (!(vector_area(face) < area * (1 - LEAST_SETTLING_GAIN))) return std::nullopt;
  const double shortest = NEAREST_SETTLED_POINTS * held_step(made);
  const Film refined = refined_film(made, MOST_SETTLED_TRIANGLES);
  std::vector<const Film*> films{&made};
  if (refined.points.size() > made.points.size()) films.insert(films.begin(), &refined);
  std::optional<std::pair<double, Cap>> tightest;
  // Whether a way drawn crosses only triangles near it that the face crossed already.
  const auto crosses_no_more = [&face](const Cap& moved, const Cap& near) {
    const std::set<CapTriangle> now = crossed_by(moved, near);
    return now.empty() || crossed_by(face, Cap(now.begin(), now.end())).size() == now.size();
  };
  for (const Film* each : films) {
    Film film = *each;
    const std::vector<Point3> before = film.points;
    std::optional<std::set<std::pair<std::size_t, std::size_t>>> creased;
    // Most of what drawing takes off is taken by the first pass: a film that gains too little by
    // it, such as one drawn tight with its network already, is not drawn further.
    tighten(film, Drawing::settled, 1);
    if (!(area_of(triangles_of(film)) < area * (1 - LEAST_SETTLING_GAIN))) continue;
    tighten(film, Drawing::settled, TIGHTENING_PASSES - 1);
    const std::vector<Point3> after = film.points;
    const auto [own, others] = triangles_near(caps, pieces, gone, box_of(before) + box_of(after));
    for (double share : {1.0, 0.5, 0.25}) {
      Cap moved = drawn(film, before, after, share, 1).front();
      const double left = area_of(moved);
      if (!(left < area * (1 - LEAST_SETTLING_GAIN)) || (tightest && tightest->first <= left)) break;
      if (!crowded(film, shortest) && !creased_anew(film, before, creased) && stays_inside(moved, inside) &&
          !cross_each_other({&moved}) && crosses_no_more(moved, own) && crosses_no_more(moved, others)) {
        tightest.emplace(left, std::move(moved));
        break;
      }
    }
  }
  if (!tightest) return std::nullopt;
  return std::move(tightest->second);
}

}  // namespace

std::size_t crossing_count(const std::vector<const Cap*>& faces)
{
  Triangles triangles;
  std::vector<std::size_t> owner;
  gather(faces, triangles, owner);
  const std::vector<bool> crossing = crossing_faces(triangles, owner, faces.size());
  return static_cast<std::size_t>(std::count(crossing.begin(), crossing.end(), true));
}

Crossings crossings_of(const std::vector<const Cap*>& faces)
{
  Triangles triangles;
  std::vector<std::size_t> owner;
  gather(faces, triangles, owner);
  std::vector<bool> crossing(faces.size() + 1, false), meeting(faces.size() + 1, false);
  each_crossing(
      triangles, owner, faces.size(),
      [&crossing](const auto& pair) { return crossing[pair.first] && crossing[pair.second]; },
      [&](const auto& pair, bool crosses) {
        meeting[pair.first] = meeting[pair.second] = true;
        if (crosses) crossing[pair.first] = crossing[pair.second] = true;
      },
      true);
  const auto count = [](const std::vector<bool>& each) {
    return static_cast<std::size_t>(std::count(each.begin(), each.end(), true));
  };
  return {count(crossing), count(meeting)};
}

bool cross_each_other(const std::vector<const Cap*>& faces)
{
  return crossing_count(faces) > 0;
}

void fair_apart(std::vector<Cap*>& faces, const Cap& fixed, const Inside& inside)
{
  // Each face is faired on its own, so they are shared out over the cores.
  std::vector<Cap> smooth(faces.size());
  Util::on_all_cores(faces.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t f = begin; f < end; ++f) smooth[f] = faired(*faces[f], inside);
  });
  std::vector<bool> kept;
  for (std::size_t f = 0; f < faces.size(); ++f) kept.push_back(smooth[f] != *faces[f]);
  // Faired faces found crossing others go back to what they were, and the rest are looked at
  // again, until none is: each look leaves fewer faired.
  for (bool dropped = true; dropped;) {
    std::vector<const Cap*> now;
    for (std::size_t f = 0; f < faces.size(); ++f) now.push_back(kept[f] ? &smooth[f] : faces[f]);
    now.push_back(&fixed);
    Triangles triangles;
    std::vector<std::size_t> owner;
    gather(now, triangles, owner);
    const std::vector<bool> crossing = crossing_faces(triangles, owner, faces.size());
    dropped = false;
    for (std::size_t f = 0; f < faces.size(); ++f) {
      if (kept[f] && crossing[f]) {
        kept[f] = false;
        dropped = true;
      }
    }
  }
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (kept[f]) *faces[f] = std::move(smooth[f]);
  }
}

Cap faired(const Cap& face, const Inside& inside)
{
  const auto fan = closed_fan(face);
  if (!fan || fan->second.size() > MOST_RIM_POINTS) return face;
  const std::size_t count = ring_count(fan->first, fan->second);
  if (count < 2) return face;
  Film film = rings(fan->first, fan->second, count);
  const Edges edges = edges_of(film);
  smooth(film, edges, nearness(film, edges), SMOOTHING_ROUNDS);
  Cap smooth_face = triangles_of(film);
  return stays_inside(smooth_face, inside) ? smooth_face : face;
}

std::optional<Cap> film_across(const std::vector<Point3>& polygon, const Inside& inside)
{
  if (polygon.size() < 3 || polygon.size() > MOST_RIM_POINTS) return std::nullopt;
  for (std::size_t k = 0; k < polygon.size(); ++k) {
    if (polygon[k] == polygon[(k + 1) % polygon.size()]) return std::nullopt;
  }
  const Point3 centre = weighted_centre(polygon);
  // With one ring the spokes stay straight; a ring between hub and rim lets them bend.
  Film film = rings(centre, polygon, std::max<std::size_t>(ring_count(centre, polygon), 2));
  tighten(film, Drawing::settled);
  Cap face = triangles_of(film);
  // Every triangle is looked at: a film that bulges out of the solid does so along its rim, which
  // a sample of the triangles taken in the fan's order may step over.
  const auto middle_inside = [&inside](const CapTriangle& t) { return inside.holds(CGAL::centroid(t[0], t[1], t[2])); };
  if (!clear_of_surface(face, inside) || !std::all_of(face.begin(), face.end(), middle_inside)) return std::nullopt;
  if (cross_each_other({&face})) return std::nullopt;
  return face;
}

void fair_together(const std::vector<Cap*>& faces, const std::function<bool(const Point3&)>& held, const Inside& inside)
{
  const Film film = welded(faces, held);
  std::optional<Drawn> taken = film.triangles.size() > MOST_TRIANGLES_DRAWN_EVERY_WAY
                                   ? drawn_clean(film, faces.size(), inside)
                                   : drawn_best(film, faces.size(), inside);
  if (!taken) return;
  for (std::size_t f = 0; f < faces.size(); ++f) *faces[f] = std::move(taken->faces[f]);
}

void settle_shared_faces(std::vector<Cap>& caps, const Inside& inside)
{
  const std::map<Point3, std::size_t> corners = corner_counts(caps);
  // The triangles taken out of each piece's caps, their places kept until the end so that those of
  // the faces still to come stay right; the faces drawn tight are added after the others.
  std::vector<std::set<std::size_t>> gone(caps.size());
  for (const auto& [pieces, places] : shared_faces(caps)) {
    const auto& [first, second] = pieces;
    Cap face;
    for (std::size_t k : places.first) face.push_back(caps[first][k]);
    const Film made = shared_film(face, corners);
    if (std::none_of(made.moving.begin(), made.moving.end(), [](bool m) { return m; })) continue;
    gone[first].insert(places.first.begin(), places.first.end());
    gone[second].insert(places.second.begin(), places.second.end());
    const std::optional<Cap> tight = settled_clear(made, face, caps, pieces, gone, inside);
    if (tight) {
      const Cap back = reversed(*tight);
      caps[first].insert(caps[first].end(), tight->begin(), tight->end());
      caps[second].insert(caps[second].end(), back.begin(), back.end());
      continue;
    }
    for (std::size_t k : places.first) gone[first].erase(k);
    for (std::size_t k : places.second) gone[second].erase(k);
  }
  for (std::size_t piece = 0; piece < caps.size(); ++piece) {
    Cap kept;
    for (std::size_t k = 0; k < caps[piece].size(); ++k) {
      if (gone[piece].count(k) == 0) kept.push_back(caps[piece][k]);
    }
    caps[piece] = std::move(kept);
  }
}

}  // namespace Cut
