#pragma once
// Materials as fixed-function GL state.

#include <assimp/material.h>

namespace Util {

// Binds the material's texture (or none) and sets its colours, shininess and fill mode. Both
// sides of every face are drawn, whatever the material says.
void apply_material(const aiMaterial* mtl);

}  // namespace Util
