// Cutting the model's first mesh into pieces: the surface, the library's segments by shape
// diameter, as many pieces as the level asks for, smoother borders, and a scene of the pieces.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cut/balance.h"
#include "cut/proxy.h"
#include "cut/segmentation.h"
#include "cut/smooth_borders.h"
#include "cut/surface.h"
#include "cut/timed.h"

namespace Cut {

namespace {

const std::size_t MAX_SEGMENTS = 255;  // piece ids live in an 8-bit stencil buffer

Util::CutTimes times;

// The pieces of a large surface, found and balanced on a simplified copy and carried back to every
// face: the face of the copy nearest each face's centroid gives it its piece. Splitting a segment
// of the full surface along its cheapest border would take seconds; the full surface's own
// balancing then only mends what the carrying left uneven.
std::vector<std::size_t> segments_through_copy(Mesh& mesh, const FaceGraph& graph, int level, std::size_t target)
{
  Mesh copy = simplified_copy(mesh, PROXY_FACES);
  if (copy.number_of_faces() == 0) return std::vector<std::size_t>(mesh.number_of_faces(), 0);
  std::vector<std::size_t> on_copy;
  try {
    on_copy = segment_by_shape(copy, level, target, Smoothing::FINER_AT_ONCE, times);
  } catch (const std::exception&) {
    on_copy.assign(copy.number_of_faces(), 0);
  }
  on_copy = balance(FaceGraph(copy), on_copy, target);
  std::vector<std::size_t> label;
  label.reserve(mesh.number_of_faces());
  for (std::size_t nearest : nearest_faces(copy, graph.centres())) label.push_back(on_copy[nearest]);
  return label;
}

std::vector<std::size_t> library_segments(Mesh& mesh, const FaceGraph& graph, int level, std::size_t target)
{
  if (mesh.number_of_faces() > PROXY_ABOVE_FACES) return segments_through_copy(mesh, graph, level, target);
  return segment_by_shape(mesh, level, target, Smoothing::OWN_THEN_FINER, times);
}

// Exactly `target` pieces of the surface faces (one per face when there are fewer faces), none a
// crumb where the shape allows; returns how many.
std::size_t segment_surface(Mesh& mesh, int level, std::size_t target, std::vector<std::size_t>& label)
{
  if (mesh.number_of_faces() == 0) return 0;
  const FaceGraph graph(mesh);
  try {
    label = library_segments(mesh, graph, level, target);
  } catch (const std::exception&) {
    // The library refused this mesh: the pieces are cut without its segments.
    label.assign(mesh.number_of_faces(), 0);
  }
  label = balance(graph, label, target);
  smooth_borders(graph, label);
  return *std::max_element(label.begin(), label.end()) + 1;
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

// Frees the segment's own faces only: its other arrays belong to the source mesh.
void release_segment_mesh(aiMesh* mesh)
{
  aiFace* faces = mesh->mFaces;
  const unsigned int count = mesh->mNumFaces;
  std::memset(static_cast<void*>(mesh), 0, sizeof(aiMesh));
  mesh->mFaces = faces;
  mesh->mNumFaces = count;
  delete mesh;
}

aiScene* segment_scene(const aiScene* source, const aiMesh* cut_mesh, const std::vector<std::size_t>& face_segment,
                       std::size_t count)
{
  std::vector<std::vector<unsigned int>> faces(count);
  for (unsigned int f = 0; f < face_segment.size(); ++f) faces[face_segment[f]].push_back(f);
  aiScene* result = new aiScene;
  // The scene keeps the private record it was made with, so that it can be released whole.
  void* own = result->mPrivate;
  std::memcpy(static_cast<void*>(result), static_cast<const void*>(source), sizeof(aiScene));
  result->mPrivate = own;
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
  Surface surface = build_surface(source);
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

}  // namespace Cut

namespace Util {

aiScene* cut(const aiScene* scene, int level)
{
  Cut::times = CutTimes();
  return Cut::timed(Cut::times.total, [&] { return Cut::cut_scene(scene, level); });
}

void release_cut(aiScene* cut)
{
  for (unsigned int i = 0; i < cut->mNumMeshes; ++i) Cut::release_segment_mesh(cut->mMeshes[i]);
  delete[] cut->mMeshes;
  // What is left of the scene's own is its node tree and private record.
  aiNode* root = cut->mRootNode;
  void* own = cut->mPrivate;
  std::memset(static_cast<void*>(cut), 0, sizeof(aiScene));
  cut->mRootNode = root;
  cut->mPrivate = own;
  delete cut;
}

const CutTimes& last_cut_times()
{
  return Cut::times;
}

const aiScene* to_scene(const Mesh& /*mesh*/)
{
  throw "Not Implemented";
}

}  // namespace Util
