// Fairing a cut face: dividing a fan into rings, then smoothing them.

#include "cut/fair_faces.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <CGAL/box_intersection_d.h>
#include <CGAL/intersections.h>

namespace Cut {

namespace {

// Rounds of moving every inner point to the weighted middle of its neighbours: enough for a face
// of a few hundred points to settle.
const int SMOOTHING_ROUNDS = 200;
// The most rings a fan is divided into: every ring has as many points as the rim, so more would
// crowd the middle while the face gets little smoother.
const double MOST_RINGS = 4;
// A fan with a longer rim is left as it is: the rings' points and the checks that they stay
// inside would cost more than the rest of the cut.
const std::size_t MOST_RIM_POINTS = 256;

typedef std::vector<Kernel::Triangle_3> Triangles;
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

// The fan divided along its spokes into rings, each a step nearer the rim. Every ring's points are
// its own, even where the rim runs through a point twice, so the faces always join up.
Mesh rings(const Point3& hub, const std::vector<Point3>& rim, std::size_t count)
{
  Mesh mesh;
  const std::size_t n = rim.size();
  std::vector<std::vector<Mesh::Vertex_index>> ring(count + 1);
  ring[0].assign(n, mesh.add_vertex(hub));
  for (std::size_t r = 1; r <= count; ++r) {
    const double share = static_cast<double>(r) / static_cast<double>(count);
    for (const Point3& p : rim) ring[r].push_back(mesh.add_vertex(r == count ? p : hub + (p - hub) * share));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    mesh.add_face(ring[1][i], ring[1][j], ring[0][0]);
    for (std::size_t r = 1; r < count; ++r) {
      mesh.add_face(ring[r + 1][i], ring[r + 1][j], ring[r][j]);
      mesh.add_face(ring[r + 1][i], ring[r][j], ring[r][i]);
    }
  }
  return mesh;
}

std::vector<Mesh::Vertex_index> inner_vertices(const Mesh& mesh)
{
  std::vector<Mesh::Vertex_index> inner;
  for (Mesh::Vertex_index v : mesh.vertices()) {
    if (!mesh.is_border(v)) inner.push_back(v);
  }
  return inner;
}

// Each inner point in turn to the weighted middle of its neighbours, a neighbour weighing the more
// the nearer it was in the fan divided into rings: as the inverse square of the distance, so that
// a point near the hub, whose neighbours along its ring are close, is drawn mostly along the ring.
// Equal weights would keep the face a cone over its border, every wave of the border running as a
// pleat to the hub; these weights let the waves die out inwards, as they do in a soap film.
void smooth(Mesh& mesh, const std::vector<Mesh::Vertex_index>& inner)
{
  struct Neighbour {
    Mesh::Vertex_index vertex;
    double weight;
  };
  std::vector<std::vector<Neighbour>> around;
  for (Mesh::Vertex_index v : inner) {
    around.emplace_back();
    for (Mesh::Vertex_index n : vertices_around_target(mesh.halfedge(v), mesh)) {
      const double apart = CGAL::squared_distance(mesh.point(v), mesh.point(n));
      if (apart > 0) around.back().push_back({n, 1 / apart});
    }
  }
  for (int round = 0; round < SMOOTHING_ROUNDS; ++round) {
    for (std::size_t k = 0; k < inner.size(); ++k) {
      Vector3 sum(0, 0, 0);
      double weights = 0;
      for (const Neighbour& n : around[k]) {
        sum = sum + (mesh.point(n.vertex) - CGAL::ORIGIN) * n.weight;
        weights += n.weight;
      }
      if (weights > 0) mesh.point(inner[k]) = CGAL::ORIGIN + sum / weights;
    }
  }
}

Cap triangles_of(const Mesh& mesh)
{
  Cap face;
  for (Mesh::Face_index f : mesh.faces()) {
    const Mesh::Halfedge_index h = mesh.halfedge(f);
    face.push_back({mesh.point(mesh.source(h)), mesh.point(mesh.target(h)), mesh.point(mesh.target(mesh.next(h)))});
  }
  return face;
}

// The faces' triangles, but degenerate ones, which cannot be tested against others, and per
// triangle the face it belongs to.
void gather(const std::vector<const Cap*>& faces, Triangles& triangles, std::vector<std::size_t>& owner)
{
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (const CapTriangle& t : *faces[f]) {
      const Kernel::Triangle_3 triangle(t[0], t[1], t[2]);
      if (triangle.is_degenerate()) continue;
      triangles.push_back(triangle);
      owner.push_back(f);
    }
  }
}

// No triangle crosses the solid's surface, and the face's first triangle, at its hub, has its
// middle inside: a face that runs from the surface into the solid without crossing it stays inside.
bool stays_inside(const Cap& face, const Inside& inside)
{
  if (!clear_of_surface(face, inside)) return false;
  const CapTriangle& at_hub = face.front();
  return inside.holds(CGAL::centroid(at_hub[0], at_hub[1], at_hub[2]));
}

// Per face, and for the `fixed` triangles last, whether a triangle of it crosses one of another.
std::vector<bool> crossing_faces(const Triangles& triangles, const std::vector<std::size_t>& owner, std::size_t faces)
{
  std::vector<TriangleBox> boxes;
  for (std::size_t k = 0; k < triangles.size(); ++k) boxes.emplace_back(triangles[k].bbox(), k);
  std::vector<bool> crossing(faces + 1, false);
  const auto test = [&](const TriangleBox& a, const TriangleBox& b) {
    const std::size_t i = a.info(), j = b.info();
    // A faired face may fold over itself, which its triangles shrunk show as well; the fixed
    // triangles are not faired, and what they cross of their own is not looked at.
    const bool fixed = owner[i] == faces && owner[j] == faces;
    if (fixed || (crossing[owner[i]] && crossing[owner[j]])) return;
    bool meet = true;
    try {
      meet = CGAL::do_intersect(shrunk(triangles[i]), shrunk(triangles[j]));
    } catch (const CGAL::Failure_exception&) {
      // Triangles too thin to tell: taken as crossing, so the faces stay as they were.
    }
    if (meet) crossing[owner[i]] = crossing[owner[j]] = true;
  };
  CGAL::box_self_intersection_d(boxes.begin(), boxes.end(), test);
  return crossing;
}

}  // namespace

bool cross_each_other(const std::vector<const Cap*>& faces)
{
  Triangles triangles;
  std::vector<std::size_t> owner;
  gather(faces, triangles, owner);
  const std::vector<bool> crossing = crossing_faces(triangles, owner, faces.size());
  return std::find(crossing.begin(), crossing.end(), true) != crossing.end();
}

void fair_apart(std::vector<Cap*>& faces, const Cap& fixed, const Inside& inside)
{
  std::vector<Cap> smooth;
  std::vector<bool> kept;
  for (const Cap* face : faces) {
    smooth.push_back(faired(*face, inside));
    kept.push_back(smooth.back() != *face);
  }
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
  Mesh mesh = rings(fan->first, fan->second, count);
  smooth(mesh, inner_vertices(mesh));
  Cap smooth_face = triangles_of(mesh);
  return stays_inside(smooth_face, inside) ? smooth_face : face;
}

}  // namespace Cut
