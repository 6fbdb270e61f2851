#pragma once
// The surface the cut works on, for tests and benchmarks that look at it.

#include <assimp/scene.h>

#include "cut/mesh.h"

namespace Util {

// The mesh's triangles of some area, corners welded by position, less those that would not keep
// it manifold.
Mesh surface_of(const aiMesh* source);

}  // namespace Util
