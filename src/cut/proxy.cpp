// Simplifying a copy of the surface, and finding, for every face of the full surface, the face of
// the copy that stands where it stands.

#include "cut/proxy.h"

#include <limits>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <meshoptimizer.h>

#include "util/cores.h"

namespace Cut {

namespace {

typedef CGAL::AABB_face_graph_triangle_primitive<Mesh> Primitive;
typedef CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>> Tree;

// Simplification stops short of the aim where its error bound is reached: no bound, so that only
// the number of faces asked for limits it.
const float ANY_ERROR = 1.0f;
// When the careful simplifier keeps this many times the faces asked for (many small shells, or
// corners it must keep), the sloppy one merges vertices regardless of how the surface connects.
const std::size_t SLOPPY_BEYOND = 6;

// The surface's triangles over the vertices they use alone: the simplifier scales the shape by
// the box of every vertex it is given, and a far vertex that no face uses would flatten the rest.
struct UsedVertices {
  std::vector<unsigned int> indices;  // three per face, into `positions`
  std::vector<float> positions;       // x, y, z per used vertex
  std::vector<unsigned int> vertex;   // per used vertex: its vertex in the surface
};

UsedVertices used_vertices(const Mesh& mesh)
{
  UsedVertices used;
  std::vector<unsigned int> index(mesh.number_of_vertices(), std::numeric_limits<unsigned int>::max());
  used.indices.reserve(3 * mesh.number_of_faces());
  for (Mesh::Face_index f : mesh.faces()) {
    for (Mesh::Vertex_index v : vertices_around_face(mesh.halfedge(f), mesh)) {
      if (index[v] == std::numeric_limits<unsigned int>::max()) {
        index[v] = static_cast<unsigned int>(used.vertex.size());
        used.vertex.push_back(v);
        const Point3& p = mesh.point(v);
        used.positions.insert(used.positions.end(),
                              {static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())});
      }
      used.indices.push_back(index[v]);
    }
  }
  return used;
}

// The triangles of `indices` (into the used vertices) that have some area and keep the copy
// manifold, over the vertices they use.
Mesh mesh_of(const Mesh& full, const UsedVertices& used, const std::vector<unsigned int>& indices)
{
  Mesh copy;
  std::vector<Mesh::Vertex_index> vertex(used.vertex.size(), Mesh::null_vertex());
  const auto point = [&](unsigned int v) { return full.point(Mesh::Vertex_index(used.vertex[v])); };
  const auto copied = [&](unsigned int v) {
    if (vertex[v] == Mesh::null_vertex()) vertex[v] = copy.add_vertex(point(v));
    return vertex[v];
  };
  for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
    const unsigned int a = indices[k], b = indices[k + 1], c = indices[k + 2];
    if (a == b || b == c || a == c || CGAL::collinear(point(a), point(b), point(c))) continue;
    copy.add_face(copied(a), copied(b), copied(c));
  }
  return copy;
}

}  // namespace

Mesh simplified_copy(const Mesh& full, std::size_t faces)
{
  const UsedVertices used = used_vertices(full);
  const float* positions = used.positions.data();
  const std::size_t vertices = used.vertex.size(), stride = 3 * sizeof(float);
  std::vector<unsigned int> simplified(used.indices.size());
  std::size_t kept = meshopt_simplify(simplified.data(), used.indices.data(), used.indices.size(), positions, vertices,
                                      stride, 3 * faces, ANY_ERROR, 0, nullptr);
  if (kept > SLOPPY_BEYOND * 3 * faces) {
    std::vector<unsigned int> sloppy(kept);
    kept = meshopt_simplifySloppy(sloppy.data(), simplified.data(), kept, positions, vertices, stride, 3 * faces,
                                  ANY_ERROR, nullptr);
    simplified.swap(sloppy);
  }
  simplified.resize(kept);
  return mesh_of(full, used, simplified);
}

std::vector<std::size_t> nearest_faces(const Mesh& copy, const std::vector<Point3>& points)
{
  Tree tree(faces(copy).first, faces(copy).second, copy);
  // Built now, before the threads read the tree.
  tree.accelerate_distance_queries();
  std::vector<std::size_t> nearest(points.size());
  Util::on_all_cores(points.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) nearest[k] = tree.closest_point_and_primitive(points[k]).second;
  });
  return nearest;
}

}  // namespace Cut
