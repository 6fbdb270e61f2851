#pragma once
// How a cut's caps are told from the model's own surface: the cut marks the material it draws
// them with, and the pieces leave meshes of that material out of their boxes and contacts.

#include <assimp/scene.h>

namespace Util {

// Marks the material as the caps': a mesh drawn with it is no part of the model's surface.
void mark_as_cap(aiMaterial* material);
// A cap that closes a cut's piece: a mesh of the scene that is no part of the model's surface.
bool is_cap(const aiScene* scene, const aiMesh* mesh);

}  // namespace Util
