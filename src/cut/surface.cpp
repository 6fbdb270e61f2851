// Building the surface mesh that the cut works on from the imported mesh.

#include "cut/surface.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace Cut {

namespace {

bool has_polygon(const aiMesh* mesh)
{
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    if (mesh->mFaces[f].mNumIndices >= 3) return true;
  }
  return false;
}

// Not-a-number counts as equal to itself and above every number, so that sorting stays well
// defined whatever the file holds.
bool less_position(const aiVector3D& a, const aiVector3D& b)
{
  const auto key = [](const aiVector3D& v) {
    return std::make_tuple(std::isnan(v.x), v.x, std::isnan(v.y), v.y, std::isnan(v.z), v.z);
  };
  return key(a) < key(b);
}

// Some formats (STL) give every triangle its own corners: weld them by exact position so the
// surface is cut as the closed shape it is, not as a soup of loose triangles.
void add_welded_vertices(const aiMesh* source, Surface& surface)
{
  std::vector<unsigned int> order(source->mNumVertices);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [source](unsigned int a, unsigned int b) {
    return less_position(source->mVertices[a], source->mVertices[b]);
  });
  surface.welded.assign(source->mNumVertices, 0);
  for (size_t k = 0; k < order.size(); ++k) {
    const aiVector3D& v = source->mVertices[order[k]];
    if (k == 0 || less_position(source->mVertices[order[k - 1]], v)) {
      surface.mesh.add_vertex(Point3(v.x, v.y, v.z));
    }
    surface.welded[order[k]] = static_cast<unsigned int>(surface.mesh.number_of_vertices() - 1);
  }
}

bool finite(const Point3& p)
{
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// The surface mesh takes only triangles with three distinct corners that keep it manifold.
bool add_triangle(const aiFace& face, Surface& surface)
{
  if (face.mNumIndices != 3) return false;
  const Mesh::Vertex_index a(surface.welded[face.mIndices[0]]);
  const Mesh::Vertex_index b(surface.welded[face.mIndices[1]]);
  const Mesh::Vertex_index c(surface.welded[face.mIndices[2]]);
  if (a == b || b == c || a == c) return false;
  // The library's graph cut never ends on costs that are not numbers.
  if (!finite(surface.mesh.point(a)) || !finite(surface.mesh.point(b)) || !finite(surface.mesh.point(c))) return false;
  // A triangle of no area has no shape diameter: the library's rays would crash on it.
  if (CGAL::collinear(surface.mesh.point(a), surface.mesh.point(b), surface.mesh.point(c))) return false;
  return surface.mesh.add_face(a, b, c) != Mesh::null_face();
}

// The edge from corner c of the face to the next, as a pair of surface vertices, lower first.
std::pair<unsigned int, unsigned int> welded_edge(const aiFace& face, unsigned int c, const Surface& surface)
{
  const unsigned int a = surface.welded[face.mIndices[c]];
  const unsigned int b = surface.welded[face.mIndices[(c + 1) % face.mNumIndices]];
  return std::minmax(a, b);
}

// A refused face goes with an accepted face that shares one of its edges, or else a corner, so
// that it stays joined to its piece.
std::optional<std::size_t> segment_along(const aiFace& face, const Surface& surface,
                                         const std::map<std::pair<unsigned int, unsigned int>, std::size_t>& edges,
                                         const std::unordered_map<unsigned int, std::size_t>& corners)
{
  for (unsigned int c = 0; c < face.mNumIndices; ++c) {
    const auto it = edges.find(welded_edge(face, c, surface));
    if (it != edges.end()) return it->second;
  }
  for (unsigned int c = 0; c < face.mNumIndices; ++c) {
    const auto it = corners.find(surface.welded[face.mIndices[c]]);
    if (it != corners.end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace

// The import's clean-up can put a mesh of points or lines first.
const aiMesh* first_polygon_mesh(const aiScene* scene)
{
  for (unsigned int i = 0; i < scene->mNumMeshes; ++i) {
    if (has_polygon(scene->mMeshes[i])) return scene->mMeshes[i];
  }
  return nullptr;
}

Surface build_surface(const aiMesh* source)
{
  Surface surface;
  add_welded_vertices(source, surface);
  for (unsigned int f = 0; f < source->mNumFaces; ++f) {
    if (add_triangle(source->mFaces[f], surface)) {
      surface.source_face.push_back(f);
    } else {
      surface.refused.push_back(f);
    }
  }
  return surface;
}

std::vector<std::size_t> source_labels(const aiMesh* source, const Surface& surface,
                                       const std::vector<std::size_t>& label)
{
  std::vector<std::size_t> face_segment(source->mNumFaces, 0);
  if (surface.refused.empty()) {
    for (std::size_t k = 0; k < surface.source_face.size(); ++k) face_segment[surface.source_face[k]] = label[k];
    return face_segment;
  }
  std::map<std::pair<unsigned int, unsigned int>, std::size_t> edge_segment;
  std::unordered_map<unsigned int, std::size_t> corner_segment;
  for (std::size_t k = 0; k < surface.source_face.size(); ++k) {
    const aiFace& face = source->mFaces[surface.source_face[k]];
    face_segment[surface.source_face[k]] = label[k];
    for (unsigned int c = 0; c < face.mNumIndices; ++c) {
      corner_segment.emplace(surface.welded[face.mIndices[c]], label[k]);
      edge_segment.emplace(welded_edge(face, c, surface), label[k]);
    }
  }
  for (unsigned int f : surface.refused) {
    const aiFace& face = source->mFaces[f];
    face_segment[f] = segment_along(face, surface, edge_segment, corner_segment).value_or(0);
  }
  return face_segment;
}

}  // namespace Cut
