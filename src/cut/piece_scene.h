#pragma once
// The scene of a cut: one node per piece, drawing its share of the source mesh's faces and the
// caps that close it.

#include <array>
#include <cstddef>
#include <vector>

#include <assimp/scene.h>

#include "util/geometry.h"

namespace Cut {

// A triangle of a cap, wound to face out of its piece.
typedef std::array<Point3, 3> CapTriangle;

// Piece i draws the faces of `source` whose entry in `face_piece` is i, and a mesh of its own
// for caps[i] when it has any, in a light colour of the cut's own, where the source scene's nodes
// put `source`. Everything else is shared with `source_scene`, which must outlive the result.
aiScene* piece_scene(const aiScene* source_scene, const aiMesh* source, const std::vector<std::size_t>& face_piece,
                     const std::vector<std::vector<CapTriangle>>& caps);
// Frees what piece_scene made, leaving what it shares alone.
void release_piece_scene(aiScene* scene);

}  // namespace Cut
