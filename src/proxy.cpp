// Simplifying a copy of the surface, and finding, for every face of the full surface, the face of
// the copy that stands where it stands.

#include "proxy.h"

#include <algorithm>
#include <thread>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <meshoptimizer.h>

namespace Proxy {

namespace {

typedef Mesh::Face_index Face;
typedef CGAL::AABB_face_graph_triangle_primitive<Mesh> Primitive;
typedef CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>> Tree;

// Simplification may stop short of the aim where the shape's error bound is reached; as large
// an error as the whole model is allowed, since the copy only needs to keep the parts apart.
const float ANY_ERROR = 1.0f;

Point3 centroid(const Mesh& mesh, Face f)
{
  const Mesh::Halfedge_index h = mesh.halfedge(f);
  return CGAL::centroid(mesh.point(mesh.source(h)), mesh.point(mesh.target(h)), mesh.point(mesh.target(mesh.next(h))));
}

std::vector<unsigned int> triangle_indices(const Mesh& mesh)
{
  std::vector<unsigned int> indices;
  indices.reserve(3 * mesh.number_of_faces());
  for (Face f : mesh.faces()) {
    for (Mesh::Vertex_index v : vertices_around_face(mesh.halfedge(f), mesh)) indices.push_back(v);
  }
  return indices;
}

std::vector<float> vertex_positions(const Mesh& mesh)
{
  std::vector<float> positions;
  positions.reserve(3 * mesh.number_of_vertices());
  for (Mesh::Vertex_index v : mesh.vertices()) {
    const Point3& p = mesh.point(v);
    positions.insert(positions.end(), {static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())});
  }
  return positions;
}

// The triangles of `indices` that the surface takes, over the vertices they use.
Mesh mesh_of(const Mesh& full, const std::vector<unsigned int>& indices)
{
  Mesh copy;
  std::vector<Mesh::Vertex_index> vertex(full.number_of_vertices(), Mesh::null_vertex());
  const auto copied = [&](unsigned int v) {
    if (vertex[v] == Mesh::null_vertex()) vertex[v] = copy.add_vertex(full.point(Mesh::Vertex_index(v)));
    return vertex[v];
  };
  for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
    const Mesh::Vertex_index a = copied(indices[k]), b = copied(indices[k + 1]), c = copied(indices[k + 2]);
    if (a == b || b == c || a == c || CGAL::collinear(copy.point(a), copy.point(b), copy.point(c))) continue;
    copy.add_face(a, b, c);
  }
  return copy;
}

}  // namespace

Mesh simplified_copy(const Mesh& full, std::size_t faces)
{
  const std::vector<unsigned int> indices = triangle_indices(full);
  const std::vector<float> positions = vertex_positions(full);
  std::vector<unsigned int> simplified(indices.size());
  std::size_t kept = meshopt_simplify(simplified.data(), indices.data(), indices.size(), positions.data(),
                                      full.number_of_vertices(), 3 * sizeof(float), 3 * faces, ANY_ERROR, 0, nullptr);
  // Many small shells, or corners the simplifier must keep, can stop it far from the aim: the
  // sloppy simplifier then merges vertices regardless of the surface's connections.
  if (kept > 6 * faces) {
    std::vector<unsigned int> sloppy(kept);
    kept = meshopt_simplifySloppy(sloppy.data(), simplified.data(), kept, positions.data(), full.number_of_vertices(),
                                  3 * sizeof(float), 3 * faces, ANY_ERROR, nullptr);
    simplified.swap(sloppy);
  }
  simplified.resize(kept);
  return mesh_of(full, simplified);
}

std::vector<std::size_t> nearest_copy_faces(const Mesh& copy, const Mesh& full)
{
  Tree tree(faces(copy).first, faces(copy).second, copy);
  tree.accelerate_distance_queries();
  const std::vector<Face> queries(full.faces().begin(), full.faces().end());
  std::vector<std::size_t> nearest(queries.size());
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    // The tree is only read once built; each thread fills its own range.
    workers.emplace_back([&, t] {
      for (std::size_t k = t * queries.size() / threads; k < (t + 1) * queries.size() / threads; ++k) {
        nearest[k] = tree.closest_point_and_primitive(centroid(full, queries[k])).second;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return nearest;
}

}  // namespace Proxy
