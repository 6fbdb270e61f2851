// Walking the scene graph for the pieces, and what play begins with.

#include "pieces.h"

#include <cstdio>
#include <stack>
#include <utility>

#include "util.h"

unsigned int count_pieces(const aiScene* scene)
{
  unsigned int count = 0;
  std::stack<const aiNode*> todo;
  todo.push(scene->mRootNode);
  while (!todo.empty()) {
    const aiNode* node = todo.top();
    todo.pop();
    if (node->mNumMeshes > 0) ++count;
    for (unsigned int i = 0; i < node->mNumChildren; ++i) todo.push(node->mChildren[i]);
  }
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
  // Each node with the product of its ancestors' transformations, root first.
  std::stack<std::pair<const aiNode*, aiMatrix4x4>> todo;
  todo.push({scene->mRootNode, aiMatrix4x4()});
  while (!todo.empty()) {
    const auto [node, above] = todo.top();
    todo.pop();
    // Every node that draws something is a piece, the root too (OFF and PLY put their one mesh
    // there); groups, cameras and lights draw nothing and would be pieces nobody can see or grab.
    if (node->mNumMeshes > 0) {
      Model* piece = new Model(scene, node, above, scale);
      piece->id = first_id + static_cast<int>(pieces.size());
      pieces.push_back(piece);
    }
    const aiMatrix4x4 below = above * node->mTransformation;
    // Children pushed last first, so that they come off in their order.
    for (unsigned int i = node->mNumChildren; i-- > 0;) todo.push({node->mChildren[i], below});
  }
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
