// A thin wall's skin closed by a sheet halfway through the wall.

#include "cut/wall_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>

#include "cut/borders.h"

namespace Cut {

namespace {

// Directions round the way in, as the angle each makes with it (radians): the largest ball inside
// the solid that touches its surface at a point is found by the rays from the point along them.
const double TILTS[] = {0, 0.6, 1.1};
const int TURNS = 6;

// How far the sheet lies beneath the surface, as a share of the way to the largest ball's centre
// there: where the cut parts a thin wall's two skins, halfway through the wall is where the
// pieces on either side meet. Where the sheet there folds over itself, as beneath a wall's inner
// corner, where the balls' centres beneath neighbouring points cross, the points of the folding
// triangles are taken nearer the surface, by halves, down to the least share.
const double LEAST_DEPTH = 1.0 / 16;
// Rounds of taking folding points nearer the surface before the sheet is given up: each point goes
// from the ball's centre to the least share in four, and a sheet that folds anew round after round
// would cost a check of the whole piece each time.
const int DEPTH_ROUNDS = 8;
// A piece is closed so only where it is a thin wall: where nine in ten of its points have their
// largest ball beneath of a radius within this share of the piece's size (its box's diagonal). A sheet
// beneath a thicker piece, a chunk of the model, is spiky where the balls jump from one part of
// the surface to another, and leaves the piece hollow.
const double THICKEST_WALL = 0.125;
const double WALL_POINTS = 0.9;
// Rounds of evening out how far the sheet lies beneath neighbouring points.
const int EVENING_ROUNDS = 4;

// The surface's normal at the point, each face around it weighted by its angle there, of whatever
// piece: the same for every piece that meets there, and on a sharp edge halfway between its sides
// however finely each is divided.
Vector3 normal_at(const Mesh& surface, Vertex v)
{
  Vector3 normal(0, 0, 0);
  for (Halfedge h : CGAL::halfedges_around_target(surface.halfedge(v), surface)) {
    if (surface.is_border(h)) continue;
    const Point3& p = surface.point(v);
    const Vector3 a = surface.point(surface.source(h)) - p, b = surface.point(surface.target(surface.next(h))) - p;
    const Vector3 n = CGAL::cross_product(b, a);
    const double size = std::sqrt(n.squared_length());
    if (size > 0) normal = normal + n * (std::atan2(size, a * b) / size);
  }
  return normal;
}

// Two directions across the unit vector, square to it and to each other.
std::pair<Vector3, Vector3> across(const Vector3& unit)
{
  const Vector3 side = CGAL::cross_product(unit, std::abs(unit.x()) < 0.9 ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
  const Vector3 u = side / std::sqrt(side.squared_length());
  return {u, CGAL::cross_product(unit, u)};
}

// From p, a point of the surface whose normal is `normal`, the way to the centre of the largest
// ball inside the solid that touches the surface at p, as far as rays from p tell: a ray at angle
// a to the way in leaves such a ball 2 r cos(a) from p, so the ball is no larger than any ray's way
// out allows. Rays that run out of the solid at once, as through a sharp edge at p, tell nothing.
// A ray along the normal alone would do for a point of a wall's side, but from a point of its end
// it runs along the wall, far past the wall's middle.
std::optional<Vector3> to_ball_centre(const Point3& p, const Vector3& normal, const Inside& inside)
{
  const double length = std::sqrt(normal.squared_length());
  if (!(length > 0)) return std::nullopt;
  const Vector3 in = -normal / length;
  const auto [u, w] = across(in);
  std::optional<double> radius;
  for (double tilt : TILTS) {
    for (int turn = 0; turn < (tilt > 0 ? TURNS : 1); ++turn) {
      const double around = 2 * M_PI * turn / TURNS;
      const Vector3 d = in * std::cos(tilt) + (u * std::cos(around) + w * std::sin(around)) * std::sin(tilt);
      const std::optional<double> out = inside.exit_along(p, d);
      if (out && (!radius || *out / (2 * std::cos(tilt)) < *radius)) radius = *out / (2 * std::cos(tilt));
    }
  }
  if (!radius) return std::nullopt;
  return in * *radius;
}

// The ways beneath the points, each no longer than the mean of its own and its neighbours' among
// them: the largest balls jump about from point to point, as a ball's size follows whatever part
// of the surface is nearest, and a sheet through their centres is spiky where a ball reaches far.
std::map<Vertex, Vector3> evened(const Mesh& surface, const std::map<Vertex, Vector3>& ways)
{
  std::map<Vertex, Vector3> even;
  for (const auto& [v, way] : ways) {
    const double own = std::sqrt(way.squared_length());
    double sum = own;
    int count = 1;
    for (Vertex w : CGAL::vertices_around_target(surface.halfedge(v), surface)) {
      const auto found = ways.find(w);
      if (found == ways.end()) continue;
      sum += std::sqrt(found->second.squared_length());
      ++count;
    }
    const double mean = sum / count;
    even.emplace(v, own > mean ? way * (mean / own) : way);
  }
  return even;
}

// Per point of the piece, the way to the centre of the largest ball beneath it; none where a point
// has none.
std::optional<std::map<Vertex, Vector3>> ways_beneath(const Mesh& surface, const std::vector<std::size_t>& label,
                                                      std::size_t piece, const Inside& inside)
{
  std::map<Vertex, Vector3> beneath;
  for (Mesh::Face_index f : surface.faces()) {
    if (label[f] != piece) continue;
    for (Vertex v : CGAL::vertices_around_face(surface.halfedge(f), surface)) {
      if (beneath.count(v)) continue;
      const std::optional<Vector3> way = to_ball_centre(surface.point(v), normal_at(surface, v), inside);
      if (!way) return std::nullopt;
      beneath.emplace(v, *way);
    }
  }
  for (int round = 0; round < EVENING_ROUNDS; ++round) beneath = evened(surface, beneath);
  return beneath;
}

// A triangle of the sheet, and the points of the piece it is made from: each a point of the
// surface, or beneath one.
struct Corner {
  Vertex v;
  bool beneath;
};
typedef std::array<Corner, 3> Made;

// The triangles the sheet is made of: the piece's surface turned round, beneath, and the strips
// between its border and the sheet; none where it borders the surface's own hole.
std::optional<std::vector<Made>> sheet_of(const Mesh& surface, const std::vector<std::size_t>& label, std::size_t piece)
{
  std::vector<Made> sheet;
  for (Mesh::Face_index f : surface.faces()) {
    if (label[f] != piece) continue;
    const Halfedge first = surface.halfedge(f);
    sheet.push_back({Corner{surface.target(first), true},
                     {surface.source(first), true},
                     {surface.target(surface.next(first)), true}});
    for (Halfedge h : CGAL::halfedges_around_face(first, surface)) {
      const Mesh::Face_index beyond = surface.face(surface.opposite(h));
      if (beyond == Mesh::null_face()) return std::nullopt;
      if (label[beyond] == piece) continue;
      const Vertex a = surface.source(h), b = surface.target(h);
      sheet.push_back({Corner{b, false}, {a, false}, {a, true}});
      sheet.push_back({Corner{b, false}, {a, true}, {b, true}});
    }
  }
  return sheet;
}

typedef CGAL::Surface_mesh<CGAL::Epick::Point_3> ExactMesh;

// The point as the pieces will hold it, in single precision: two sheets a hair apart may cross
// once rounded so. The coordinates go through memory as floats: at -O2, GCC 12 miscompiles the
// plain conversion here, its vectoriser converting two coordinates at once and going on with the
// unrounded doubles.
CGAL::Epick::Point_3 as_held(const Point3& p)
{
  const volatile float held[3] = {static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())};
  return {held[0], held[1], held[2]};
}

// Of the triangles, as the pieces will hold them and welded where their corners meet, those of
// pairs that cross, or touch beyond the corners and edges they share, by exact predicates, and
// those whose corners weld into fewer than three: all of them where the geometry library cannot
// tell.
std::vector<bool> crossing_exactly(const Cap& triangles)
{
  std::map<CGAL::Epick::Point_3, std::size_t> index;
  std::vector<CGAL::Epick::Point_3> points;
  std::vector<std::array<std::size_t, 3>> polygons;
  std::vector<std::size_t> from;  // per polygon, its triangle
  std::vector<bool> crossing(triangles.size(), false);
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    std::array<std::size_t, 3> polygon;
    for (int k = 0; k < 3; ++k) {
      const CGAL::Epick::Point_3 p = as_held(triangles[t][k]);
      const auto found = index.emplace(p, points.size());
      if (found.second) points.push_back(p);
      polygon[k] = found.first->second;
    }
    if (polygon[0] == polygon[1] || polygon[1] == polygon[2] || polygon[2] == polygon[0]) {
      crossing[t] = true;
      continue;
    }
    polygons.push_back(polygon);
    from.push_back(t);
  }
  namespace PMP = CGAL::Polygon_mesh_processing;
  try {
    PMP::orient_polygon_soup(points, polygons);
    ExactMesh mesh;
    PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
    if (mesh.number_of_faces() != polygons.size()) return std::vector<bool>(triangles.size(), true);
    std::vector<std::pair<ExactMesh::Face_index, ExactMesh::Face_index>> pairs;
    PMP::self_intersections(mesh, std::back_inserter(pairs));
    for (const auto& [f, g] : pairs) crossing[from[f]] = crossing[from[g]] = true;
  } catch (const CGAL::Failure_exception&) {
    return std::vector<bool>(triangles.size(), true);
  }
  return crossing;
}

// The ways beneath nine in ten of the points are short beside the size of the piece they span.
bool thin_wall(const Mesh& surface, const std::map<Vertex, Vector3>& ways)
{
  std::vector<double> lengths;
  CGAL::Bbox_3 box;
  for (const auto& [v, way] : ways) {
    lengths.push_back(std::sqrt(way.squared_length()));
    box += surface.point(v).bbox();
  }
  const auto most = lengths.begin() + static_cast<std::ptrdiff_t>(WALL_POINTS * (lengths.size() - 1));
  std::nth_element(lengths.begin(), most, lengths.end());
  return *most <= THICKEST_WALL * diagonal(box);
}

}  // namespace

std::optional<Cap> sheet_beneath(const Mesh& surface, const std::vector<std::size_t>& label, std::size_t piece,
                                 const Inside& inside)
{
  const std::optional<std::vector<Made>> made = sheet_of(surface, label, piece);
  if (!made) return std::nullopt;
  const std::optional<std::map<Vertex, Vector3>> ways = ways_beneath(surface, label, piece, inside);
  if (!ways || !thin_wall(surface, *ways)) return std::nullopt;
  std::map<Vertex, double> depth;
  for (const auto& [v, way] : *ways) depth[v] = 1;
  const auto point = [&](const Corner& c) {
    return c.beneath ? surface.point(c.v) + ways->at(c.v) * depth.at(c.v) : surface.point(c.v);
  };
  for (int round = 0; round < DEPTH_ROUNDS; ++round) {
    Cap sheet;
    for (const Made& m : *made) sheet.push_back({point(m[0]), point(m[1]), point(m[2])});
    Cap solid = sheet;
    for (Mesh::Face_index f : surface.faces()) {
      if (label[f] != piece) continue;
      const Halfedge h = surface.halfedge(f);
      solid.push_back({surface.point(surface.source(h)), surface.point(surface.target(h)),
                       surface.point(surface.target(surface.next(h)))});
    }
    std::vector<bool> wrong = crossing_exactly(solid);
    for (std::size_t t = 0; t < sheet.size(); ++t) wrong[t] = wrong[t] || !clear_of_surface(sheet[t], inside);
    std::set<Vertex> nearer;
    for (std::size_t t = 0; t < sheet.size(); ++t) {
      if (!wrong[t]) continue;
      for (const Corner& c : (*made)[t]) {
        if (c.beneath) nearer.insert(c.v);
      }
    }
    if (nearer.empty()) {
      if (!held_inside(sheet, inside)) return std::nullopt;
      return sheet;
    }
    for (Vertex v : nearer) {
      if (depth[v] <= LEAST_DEPTH) return std::nullopt;
      depth[v] /= 2;
    }
  }
  return std::nullopt;
}

}  // namespace Cut
