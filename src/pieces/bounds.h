#pragma once
// The boxes that measure the scene and its pieces.

#include <assimp/scene.h>

namespace Util {

// The box of every vertex of every mesh in the scene graph, in world coordinates; a cut's caps
// are no part of it.
void get_bounding_box(const aiScene* scene, aiVector3D* min, aiVector3D* max);
// Grows the box by the face corners of `nd`'s own meshes, placed by *trafo × nd's own matrix.
// *trafo holds the parent's world transformation on entry and again on return.
void get_bounding_box_for_node(const aiScene* scene, const aiNode* nd, aiVector3D* vmin, aiVector3D* vmax,
                               aiMatrix4x4* trafo);
// World units per scene unit: one over the largest extent of the scene's box; 0 when that
// extent is not a positive finite number (no vertex, a single point).
float scene_scale(const aiScene* scene);

}  // namespace Util
