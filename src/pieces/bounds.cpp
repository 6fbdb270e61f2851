// The boxes that measure the scene and its pieces.

#include "pieces/bounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <assimp/cimport.h>

#include "util/cap_material.h"
#include "util/scene_graph.h"

namespace {

// Grows the box by vertex v placed by trafo.
void grow(aiVector3D* vmin, aiVector3D* vmax, aiVector3D p, const aiMatrix4x4* trafo)
{
  aiTransformVecByMatrix4(&p, trafo);
  vmin->x = std::min(vmin->x, p.x);
  vmin->y = std::min(vmin->y, p.y);
  vmin->z = std::min(vmin->z, p.z);
  vmax->x = std::max(vmax->x, p.x);
  vmax->y = std::max(vmax->y, p.y);
  vmax->z = std::max(vmax->z, p.z);
}

// Vertex arrays already in the box, with the placements they were counted in.
typedef std::map<std::pair<const aiVector3D*, unsigned int>, std::vector<aiMatrix4x4>> Counted;

// A cut gives every segment the whole vertex array of the mesh it was cut from: the same points
// in the same place grow the box no further, so each array is walked once per placement.
bool counted_before(Counted& counted, const aiMesh* mesh, const aiMatrix4x4& trafo)
{
  std::vector<aiMatrix4x4>& placements = counted[{mesh->mVertices, mesh->mNumVertices}];
  if (std::find(placements.begin(), placements.end(), trafo) != placements.end()) return true;
  placements.push_back(trafo);
  return false;
}

// Grows the box by every mesh of the graph, each vertex placed by the transformations from the
// root down to its node.
void traverse_bounding_box(const aiScene* scene, aiVector3D* vmin, aiVector3D* vmax, Counted& counted)
{
  Util::walk_nodes(scene, [&](const aiNode* node, const aiMatrix4x4& above) {
    const aiMatrix4x4 trafo = above * node->mTransformation;
    for (unsigned int n = 0; n < node->mNumMeshes; ++n) {
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[n]];
      // The caps that close a cut's pieces lie within the surface: the size is the surface's.
      if (Util::is_cap(scene, mesh) || counted_before(counted, mesh, trafo)) continue;
      for (unsigned int t = 0; t < mesh->mNumVertices; ++t) grow(vmin, vmax, mesh->mVertices[t], &trafo);
    }
    return true;
  });
}

}  // namespace

namespace Util {

void get_bounding_box(const aiScene* scene, aiVector3D* min, aiVector3D* max)
{
  *min = aiVector3D(1e10f, 1e10f, 1e10f);
  *max = aiVector3D(-1e10f, -1e10f, -1e10f);
  Counted counted;
  traverse_bounding_box(scene, min, max, counted);
}

void get_bounding_box_for_node(const aiScene* scene, const aiNode* nd, aiVector3D* vmin, aiVector3D* vmax,
                               aiMatrix4x4* trafo)
{
  const aiMatrix4x4 prev = *trafo;
  aiMultiplyMatrix4(trafo, &nd->mTransformation);
  for (unsigned int n = 0; n < nd->mNumMeshes; ++n) {
    const aiMesh* mesh = scene->mMeshes[nd->mMeshes[n]];
    if (Util::is_cap(scene, mesh)) continue;
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      for (unsigned int t = 0; t < face.mNumIndices; ++t) grow(vmin, vmax, mesh->mVertices[face.mIndices[t]], trafo);
    }
  }
  *trafo = prev;
}

float scene_scale(const aiScene* scene)
{
  aiVector3D min, max;
  get_bounding_box(scene, &min, &max);
  const aiVector3D extent = max - min;
  const float largest = std::max(std::max(extent.x, extent.y), extent.z);
  if (!(largest > 0)) return 0;
  const float scale = 1.0f / largest;
  return std::isfinite(scale) ? scale : 0;
}

}  // namespace Util
