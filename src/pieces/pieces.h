#pragma once
// The pieces a scene is played with: one per node of its graph that draws something, and how
// they touch.

#include <memory>
#include <vector>

#include <assimp/scene.h>

#include "pieces/adjacency.h"
#include "pieces/model.h"

// Pieces the scene graph yields: one per non-root node that draws something, and the root when
// it does.
unsigned int count_pieces(const aiScene* scene);
// Whether the scene can be played: at most MAX_PIECES pieces, and a size to show. When it cannot,
// says why on standard error.
bool playable(const aiScene* scene);
// The scene's pieces in the depth-first order of its graph, with ids from `first_id` on; the
// caller owns them.
std::vector<Model*> build_pieces(const aiScene* scene, int first_id);

// A scene and its pieces, with how they touch: what play begins with. Built where it costs the
// window nothing (on the cut's thread), and taken over as a whole.
struct PlaySet {
  const aiScene* scene = nullptr;  // null when the scene could not be cut or played
  std::vector<std::unique_ptr<Model>> pieces;
  Touching touching;
};
// The play set of a playable scene; one with no scene when `scene` is null or cannot be played.
PlaySet play_set(const aiScene* scene);
