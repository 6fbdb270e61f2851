// Walking the scene graph for the pieces, and what play begins with.

#include "pieces/pieces.h"

#include <cstdio>

#include "pieces/bounds.h"
#include "util/scene_graph.h"

unsigned int count_pieces(const aiScene* scene)
{
  unsigned int count = 0;
  Util::walk_nodes(scene, [&count](const aiNode* node, const aiMatrix4x4&) {
    count += node->mNumMeshes > 0 ? 1 : 0;
    return true;
  });
  return count;
}

bool playable(const aiScene* scene)
{
  const unsigned int count = count_pieces(scene);
  if (count > MAX_PIECES) {
    fprintf(stderr, "The model has %u pieces; at most %d can be played.\n", count, MAX_PIECES);
    return false;
  }
  if (!(Util::scene_scale(scene) > 0)) {
    fprintf(stderr,
            "The model has no size to show: it holds no vertex, all its vertices coincide, or it is too large.\n");
    return false;
  }
  return true;
}

std::vector<Model*> build_pieces(const aiScene* scene, int first_id)
{
  // Every piece shares the whole scene's scale: one walk of the scene, not one per piece.
  const float scale = Util::scene_scale(scene);
  std::vector<Model*> pieces;
  Util::walk_nodes(scene, [&](const aiNode* node, const aiMatrix4x4& above) {
    // Every node that draws something is a piece, the root too (OFF and PLY put their one mesh
    // there); groups, cameras and lights draw nothing and would be pieces nobody can see or grab.
    if (node->mNumMeshes > 0) {
      Model* piece = new Model(scene, node, above, scale);
      piece->id = first_id + static_cast<int>(pieces.size());
      pieces.push_back(piece);
    }
    return true;
  });
  return pieces;
}

PlaySet play_set(const aiScene* scene)
{
  PlaySet set;
  if (!scene || !playable(scene)) return set;
  set.scene = scene;
  const std::vector<Model*> pieces = build_pieces(scene, 1);
  set.touching = touching(pieces);
  for (Model* piece : pieces) set.pieces.emplace_back(piece);
  return set;
}
