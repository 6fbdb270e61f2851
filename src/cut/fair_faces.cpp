// Fairing a cut face: refining it inside its border, then smoothing what was added.

#include "cut/fair_faces.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <CGAL/Polygon_mesh_processing/remesh.h>

namespace Cut {

namespace {

// Rounds of moving every inner point to the middle of its neighbours: enough for a face of a
// few hundred points to settle.
const int SMOOTHING_ROUNDS = 200;
// Above this many triangles the face is left as it is: a border so long is rare and smoothing it
// would take long.
const std::size_t MOST_TRIANGLES = 20000;
const unsigned int REMESHING_ROUNDS = 3;
// The remeshing keeps an edge whole only when it is at most 4/3 of the length it aims at.
const double LONGEST_SHARE = 0.76;

// The face as one surface, its triangles welded by position; none when they do not make one.
std::optional<Mesh> welded(const Cap& face)
{
  Mesh mesh;
  std::map<Point3, Mesh::Vertex_index> at;
  const auto vertex = [&](const Point3& p) {
    const auto found = at.find(p);
    return found != at.end() ? found->second : at.emplace(p, mesh.add_vertex(p)).first->second;
  };
  for (const CapTriangle& t : face) {
    if (mesh.add_face(vertex(t[0]), vertex(t[1]), vertex(t[2])) == Mesh::null_face()) return std::nullopt;
  }
  return mesh;
}

// As long as the border's edges are on average, and no shorter than three quarters of the
// longest, which the remeshing keeps whole.
double inner_edge_length(const Mesh& mesh)
{
  double sum = 0, longest = 0;
  std::size_t count = 0;
  for (Mesh::Halfedge_index h : mesh.halfedges()) {
    if (!mesh.is_border(h)) continue;
    const double length = std::sqrt(CGAL::squared_distance(mesh.point(mesh.source(h)), mesh.point(mesh.target(h))));
    sum += length;
    longest = std::max(longest, length);
    ++count;
  }
  return std::max(sum / static_cast<double>(count), LONGEST_SHARE * longest);
}

std::vector<Mesh::Vertex_index> inner_vertices(const Mesh& mesh)
{
  std::vector<Mesh::Vertex_index> inner;
  for (Mesh::Vertex_index v : mesh.vertices()) {
    if (!mesh.is_border(v)) inner.push_back(v);
  }
  return inner;
}

// Each inner point in turn to the middle of its neighbours: the face tends to the smoothest
// surface over its border, flat where the border is.
void smooth(Mesh& mesh, const std::vector<Mesh::Vertex_index>& inner)
{
  for (int round = 0; round < SMOOTHING_ROUNDS; ++round) {
    for (Mesh::Vertex_index v : inner) {
      Vector3 sum(0, 0, 0);
      int count = 0;
      for (Mesh::Vertex_index n : vertices_around_target(mesh.halfedge(v), mesh)) {
        sum = sum + (mesh.point(n) - CGAL::ORIGIN);
        ++count;
      }
      mesh.point(v) = CGAL::ORIGIN + sum / count;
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

// Every triangle stays off the solid's surface, and those along the border, which touch it,
// have their middle inside.
bool stays_inside(const Mesh& mesh, const Inside& inside)
{
  for (Mesh::Face_index f : mesh.faces()) {
    const Mesh::Halfedge_index h = mesh.halfedge(f);
    const Point3 &a = mesh.point(mesh.source(h)), &b = mesh.point(mesh.target(h)),
                 &c = mesh.point(mesh.target(mesh.next(h)));
    if (!inside.clear(Kernel::Triangle_3(a, b, c))) return false;
    bool on_border = false;
    for (Mesh::Vertex_index v : vertices_around_face(h, mesh)) on_border = on_border || mesh.is_border(v);
    if (on_border && !inside.holds(CGAL::centroid(a, b, c))) return false;
  }
  return true;
}

}  // namespace

Cap faired(const Cap& face, const Inside& inside)
{
  if (face.empty() || face.size() > MOST_TRIANGLES) return face;
  std::optional<Mesh> mesh = welded(face);
  if (!mesh || mesh->is_empty()) return face;
  try {
    CGAL::Polygon_mesh_processing::isotropic_remeshing(
        faces(*mesh), inner_edge_length(*mesh), *mesh,
        CGAL::parameters::number_of_iterations(REMESHING_ROUNDS).protect_constraints(true));
  } catch (const CGAL::Failure_exception&) {
    // A face folded onto itself can defeat the remeshing: it stays a fan.
    return face;
  }
  const std::vector<Mesh::Vertex_index> inner = inner_vertices(*mesh);
  std::vector<Point3> before;
  for (Mesh::Vertex_index v : inner) before.push_back(mesh->point(v));
  smooth(*mesh, inner);
  if (stays_inside(*mesh, inside)) return triangles_of(*mesh);
  for (std::size_t k = 0; k < inner.size(); ++k) mesh->point(inner[k]) = CGAL::midpoint(before[k], mesh->point(inner[k]));
  if (stays_inside(*mesh, inside)) return triangles_of(*mesh);
  return face;
}

}  // namespace Cut
