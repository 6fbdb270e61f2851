#pragma once
// The surface the cut works on, built from the model's mesh, and how its faces map back.

#include <cstddef>
#include <vector>

#include <assimp/scene.h>

#include "cut/mesh.h"

namespace Cut {

struct Surface {
  Mesh mesh;
  std::vector<unsigned int> source_face;  // per surface face, in order: the source face it is
  std::vector<unsigned int> refused;      // source faces the surface mesh would not take
  std::vector<unsigned int> welded;       // per source vertex: its vertex in the surface mesh
};

// The first mesh of the scene with a polygon in it; null when there is none.
const aiMesh* first_polygon_mesh(const aiScene* scene);
// The source's triangles of some area, corners welded by position, less those that would not
// keep the surface manifold.
Surface build_surface(const aiMesh* source);
// Per source face, the piece of its surface face (`label`, per surface face); a refused face
// goes with an accepted face that shares an edge, or else a corner position, with it.
std::vector<std::size_t> source_labels(const aiMesh* source, const Surface& surface,
                                       const std::vector<std::size_t>& label);

}  // namespace Cut
