// Cutting the model's first mesh into segments by its shape diameter function.
// This is the only file that includes the segmentation library: it is slow to compile.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>
#include <queue>
#include <tuple>
#include <unordered_map>

#include <CGAL/mesh_segmentation.h>

#include "util.h"

namespace {

typedef Mesh::Face_index Face;
typedef Mesh::Property_map<Face, double> SdfMap;
typedef Mesh::Property_map<Face, std::size_t> SegmentMap;

const double CONE_ANGLE = 2.0943951023931953;  // 120 degrees
const std::size_t CLUSTERS = 20;
// Each ray costs a cast per face, so a large level would take hours; beyond this many rays the
// shape diameter barely changes.
const std::size_t MAX_RAYS = 25;
const std::size_t MAX_SEGMENTS = 255;  // piece ids live in an 8-bit stencil buffer
// Finer smoothing values to fall back on when the level's own gives a single segment.
const double FINE_SMOOTHING[] = {0.1, 0.0};

Util::CutTimes times;

// Runs `step`, adding its duration in seconds to `total`.
template <class Step>
auto timed(double& total, Step step)
{
  const auto start = std::chrono::steady_clock::now();
  struct Add {
    double& total;
    std::chrono::steady_clock::time_point start;
    ~Add() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
  } add{total, start};
  return step();
}

// The surface mesh of the source mesh, and how its faces map back.
struct Surface {
  Mesh mesh;
  std::vector<unsigned int> source_face;  // per surface face, in order: the source face it is
  std::vector<unsigned int> refused;      // source faces the surface mesh would not take
  std::vector<unsigned int> welded;       // per source vertex: its vertex in the surface mesh
};

bool has_polygon(const aiMesh* mesh)
{
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    if (mesh->mFaces[f].mNumIndices >= 3) return true;
  }
  return false;
}

// The import's clean-up can put a mesh of points or lines first.
const aiMesh* first_polygon_mesh(const aiScene* scene)
{
  for (unsigned int i = 0; i < scene->mNumMeshes; ++i) {
    if (has_polygon(scene->mMeshes[i])) return scene->mMeshes[i];
  }
  return nullptr;
}

bool less_position(const aiVector3D& a, const aiVector3D& b)
{
  return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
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

// The surface mesh takes only triangles with three distinct corners that keep it manifold.
bool add_triangle(const aiFace& face, Surface& surface)
{
  if (face.mNumIndices != 3) return false;
  const Mesh::Vertex_index a(surface.welded[face.mIndices[0]]);
  const Mesh::Vertex_index b(surface.welded[face.mIndices[1]]);
  const Mesh::Vertex_index c(surface.welded[face.mIndices[2]]);
  if (a == b || b == c || a == c) return false;
  return surface.mesh.add_face(a, b, c) != Mesh::null_face();
}

void build_surface(const aiMesh* source, Surface& surface)
{
  add_welded_vertices(source, surface);
  for (unsigned int f = 0; f < source->mNumFaces; ++f) {
    if (add_triangle(source->mFaces[f], surface)) {
      surface.source_face.push_back(f);
    } else {
      surface.refused.push_back(f);
    }
  }
}

std::size_t distinct_values(const Mesh& mesh, const SdfMap& sdf)
{
  std::vector<double> values;
  for (Face f : mesh.faces()) values.push_back(sdf[f]);
  std::sort(values.begin(), values.end());
  return std::unique(values.begin(), values.end()) - values.begin();
}

// Segments of the surface that share an edge, with the number of edges they share.
std::vector<std::unordered_map<std::size_t, std::size_t>> segment_borders(const Mesh& mesh,
                                                                          const std::vector<std::size_t>& label,
                                                                          std::size_t count)
{
  std::vector<std::unordered_map<std::size_t, std::size_t>> borders(count);
  for (Mesh::Edge_index e : mesh.edges()) {
    const Mesh::Halfedge_index h = mesh.halfedge(e);
    if (mesh.is_border(e)) continue;
    const std::size_t a = label[mesh.face(h)];
    const std::size_t b = label[mesh.face(mesh.opposite(h))];
    if (a == b) continue;
    ++borders[a][b];
    ++borders[b][a];
  }
  return borders;
}

// Renumbers the labels 0, 1, 2 … in the order of the faces; returns how many there are.
std::size_t compact(std::vector<std::size_t>& label)
{
  std::unordered_map<std::size_t, std::size_t> renumber;
  for (std::size_t& l : label) l = renumber.emplace(l, renumber.size()).first->second;
  return renumber.size();
}

// Merges the smallest segment into the neighbour it shares most edges with, again and again,
// until `target` segments are left or no segment that has a neighbour is left to merge.
std::size_t merge_smallest(const Mesh& mesh, std::vector<std::size_t>& label, std::size_t count, std::size_t target)
{
  auto borders = segment_borders(mesh, label, count);
  std::vector<std::size_t> size(count, 0), parent(count);
  std::iota(parent.begin(), parent.end(), 0);
  for (std::size_t l : label) ++size[l];
  typedef std::pair<std::size_t, std::size_t> Entry;  // size, segment
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> smallest;
  for (std::size_t s = 0; s < count; ++s) smallest.push({size[s], s});
  std::size_t left = count;
  while (left > target && !smallest.empty()) {
    const Entry e = smallest.top();
    smallest.pop();
    const std::size_t s = e.second;
    if (parent[s] != s || size[s] != e.first || borders[s].empty()) continue;
    const auto widest = std::max_element(borders[s].begin(), borders[s].end(), [](const auto& a, const auto& b) {
      return std::tie(a.second, b.first) < std::tie(b.second, a.first);
    });
    const std::size_t into = widest->first;
    for (const auto& [neighbour, edges] : borders[s]) {
      borders[neighbour].erase(s);
      if (neighbour == into) continue;
      borders[into][neighbour] += edges;
      borders[neighbour][into] += edges;
    }
    borders[s].clear();
    parent[s] = into;
    size[into] += size[s];
    smallest.push({size[into], into});
    --left;
  }
  for (std::size_t& l : label) {
    while (parent[l] != l) l = parent[l];
  }
  return compact(label);
}

Point3 centroid(const Mesh& mesh, Face f)
{
  const Mesh::Halfedge_index h = mesh.halfedge(f);
  return CGAL::centroid(mesh.point(mesh.source(h)), mesh.point(mesh.target(h)), mesh.point(mesh.target(mesh.next(h))));
}

// Faces spread far apart over the surface, `wanted` of them at most.
std::vector<Face> spread_seeds(const Mesh& mesh, std::size_t wanted)
{
  std::vector<Point3> centre;
  for (Face f : mesh.faces()) centre.push_back(centroid(mesh, f));
  std::vector<double> distance(centre.size(), std::numeric_limits<double>::infinity());
  std::vector<Face> seeds;
  std::size_t next = 0;
  while (seeds.size() < wanted) {
    seeds.push_back(Face(static_cast<Mesh::size_type>(next)));
    for (std::size_t f = 0; f < centre.size(); ++f) {
      distance[f] = std::min(distance[f], CGAL::squared_distance(centre[f], centre[next]));
    }
    next = std::max_element(distance.begin(), distance.end()) - distance.begin();
    if (distance[next] == 0) break;
  }
  return seeds;
}

// Patches grown from seeds spread over the surface: for shapes whose shape diameter is the same
// everywhere (a cube, a sphere), which the clustering cannot split. A surface with no more faces
// than wanted becomes one segment per face.
std::size_t grow_regions(const Mesh& mesh, std::vector<std::size_t>& label, std::size_t wanted)
{
  const std::size_t unset = std::numeric_limits<std::size_t>::max();
  label.assign(mesh.number_of_faces(), unset);
  std::queue<Face> frontier;
  const std::vector<Face> seeds = spread_seeds(mesh, wanted);
  for (std::size_t s = 0; s < seeds.size(); ++s) {
    label[seeds[s]] = s;
    frontier.push(seeds[s]);
  }
  while (!frontier.empty()) {
    const Face f = frontier.front();
    frontier.pop();
    for (Face n : faces_around_face(mesh.halfedge(f), mesh)) {
      if (n == Mesh::null_face() || label[n] != unset) continue;
      label[n] = label[f];
      frontier.push(n);
    }
  }
  // Faces on a shell without a seed go with the first patch.
  for (std::size_t& l : label) {
    if (l == unset) l = 0;
  }
  return compact(label);
}

std::size_t partition(const Mesh& mesh, const SdfMap& sdf, SegmentMap& segment, std::size_t clusters, double smoothing)
{
  return timed(times.segmentation,
               [&] { return CGAL::segmentation_from_sdf_values(mesh, sdf, segment, clusters, smoothing, false); });
}

std::vector<std::size_t> labels_of(const Mesh& mesh, const SegmentMap& segment)
{
  std::vector<std::size_t> label;
  for (Face f : mesh.faces()) label.push_back(segment[f]);
  return label;
}

// The level's own segmentation when it gives a playable count. Otherwise `refine` is set and
// the labels come from finer smoothing, or the count is 0 when the values cannot be clustered.
std::size_t segment_by_shape(Mesh& mesh, int level, std::size_t target, std::vector<std::size_t>& label, bool& refine)
{
  SdfMap sdf = mesh.add_property_map<Face, double>("f:sdf", 0.0).first;
  SegmentMap segment = mesh.add_property_map<Face, std::size_t>("f:segment", 0).first;
  const std::size_t rays = std::min(static_cast<std::size_t>(level) + 1, MAX_RAYS);
  timed(times.sdf, [&] { return CGAL::sdf_values(mesh, sdf, CONE_ANGLE, rays, true); });
  // The clustering never returns when asked for more clusters than there are distinct values.
  const std::size_t clusters = std::min(CLUSTERS, distinct_values(mesh, sdf));
  if (clusters < 2) return 0;
  std::size_t count = partition(mesh, sdf, segment, clusters, 1.1 - level * 0.1);
  refine = count < 2 || count > MAX_SEGMENTS;
  for (size_t k = 0; refine && count < target && k < std::size(FINE_SMOOTHING); ++k) {
    count = partition(mesh, sdf, segment, clusters, FINE_SMOOTHING[k]);
  }
  label = labels_of(mesh, segment);
  return count;
}

// Past merging, only separate shells can be left over the limit: they share the last segment.
std::size_t cap_segments(std::vector<std::size_t>& label, std::size_t count)
{
  if (count <= MAX_SEGMENTS) return count;
  for (std::size_t& l : label) l = std::min(l, MAX_SEGMENTS - 1);
  return MAX_SEGMENTS;
}

// Segments of the surface faces: about `target` of them where the shape allows.
std::size_t segment_surface(Mesh& mesh, int level, std::size_t target, std::vector<std::size_t>& label)
{
  if (mesh.number_of_faces() == 0) return 0;
  bool refine = true;
  std::size_t count = 0;
  try {
    count = segment_by_shape(mesh, level, target, label, refine);
  } catch (const std::exception&) {
    refine = true;  // the library refused this mesh: patches still give a game
    count = 0;
  }
  if (!refine) return count;
  if (count < 2) count = grow_regions(mesh, label, target);
  if (count > target) count = merge_smallest(mesh, label, count, target);
  return cap_segments(label, count);
}

// A face the surface mesh refused goes with an accepted face that shares a corner position.
std::vector<std::size_t> source_labels(const aiMesh* source, const Surface& surface,
                                       const std::vector<std::size_t>& label)
{
  std::vector<std::size_t> face_segment(source->mNumFaces, 0);
  std::unordered_map<unsigned int, std::size_t> corner_segment;
  for (std::size_t k = 0; k < surface.source_face.size(); ++k) {
    const aiFace& face = source->mFaces[surface.source_face[k]];
    face_segment[surface.source_face[k]] = label[k];
    for (unsigned int c = 0; c < face.mNumIndices; ++c)
      corner_segment.emplace(surface.welded[face.mIndices[c]], label[k]);
  }
  for (unsigned int f : surface.refused) {
    const aiFace& face = source->mFaces[f];
    for (unsigned int c = 0; c < face.mNumIndices; ++c) {
      const auto it = corner_segment.find(surface.welded[face.mIndices[c]]);
      if (it != corner_segment.end()) {
        face_segment[f] = it->second;
        break;
      }
    }
  }
  return face_segment;
}

// For meshes the surface cannot hold at all (identical faces stacked on each other): runs of
// faces in their stored order.
std::size_t split_in_order(std::vector<std::size_t>& face_segment, std::size_t target)
{
  const std::size_t faces = face_segment.size();
  const std::size_t count = std::min(target, faces);
  for (std::size_t f = 0; f < faces; ++f) face_segment[f] = f * count / faces;
  return count;
}

aiMesh* segment_mesh(const aiMesh* source, const std::vector<unsigned int>& faces)
{
  aiMesh* mesh = new aiMesh;
  // Shallow copy: the segment shares every array of the source mesh but the faces.
  std::memcpy(static_cast<void*>(mesh), static_cast<const void*>(source), sizeof(aiMesh));
  mesh->mNumFaces = static_cast<unsigned int>(faces.size());
  mesh->mFaces = new aiFace[faces.size()];
  for (std::size_t j = 0; j < faces.size(); ++j) mesh->mFaces[j] = source->mFaces[faces[j]];
  return mesh;
}

aiNode* segment_node(aiNode* root, unsigned int mesh)
{
  aiNode* node = new aiNode;
  node->mParent = root;
  node->mNumMeshes = 1;
  node->mMeshes = new unsigned int[1]{mesh};
  return node;
}

aiScene* segment_scene(const aiScene* source, const aiMesh* cut_mesh, const std::vector<std::size_t>& face_segment,
                       std::size_t count)
{
  std::vector<std::vector<unsigned int>> faces(count);
  for (unsigned int f = 0; f < face_segment.size(); ++f) faces[face_segment[f]].push_back(f);
  aiScene* result = new aiScene;
  std::memcpy(static_cast<void*>(result), static_cast<const void*>(source), sizeof(aiScene));
  result->mNumMeshes = static_cast<unsigned int>(count);
  result->mMeshes = new aiMesh*[count];
  aiNode* root = new aiNode;
  result->mRootNode = root;
  root->mNumChildren = static_cast<unsigned int>(count);
  root->mChildren = new aiNode*[count];
  for (unsigned int i = 0; i < count; ++i) {
    result->mMeshes[i] = segment_mesh(cut_mesh, faces[i]);
    root->mChildren[i] = segment_node(root, i);
  }
  return result;
}

aiScene* cut_scene(const aiScene* scene, int level)
{
  const aiMesh* source = first_polygon_mesh(scene);
  if (!source) throw "No Mesh Found";
  const std::size_t target = std::min(static_cast<std::size_t>(level) + 2, MAX_SEGMENTS);
  Surface surface;
  build_surface(source, surface);
  std::vector<std::size_t> label;
  std::size_t count = segment_surface(surface.mesh, level, target, label);
  std::vector<std::size_t> face_segment = source_labels(source, surface, label);
  if (count < 2 && source->mNumFaces >= 2) count = split_in_order(face_segment, target);
  count = std::max<std::size_t>(count, 1);
  printf("Number of segments: %zu\n", count);
  fflush(stdout);
  return segment_scene(scene, source, face_segment, count);
}

}  // namespace

namespace Util {

aiScene* cut(const aiScene* scene, int level)
{
  times = CutTimes();
  return timed(times.total, [&] { return cut_scene(scene, level); });
}

const CutTimes& last_cut_times()
{
  return times;
}

const aiScene* to_scene(const Mesh& /*mesh*/)
{
  throw "Not Implemented";
}

}  // namespace Util
