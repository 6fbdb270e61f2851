#pragma once
// Importing the model file, with the textures its materials name.

#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace Util {

// How every model is imported: the library's "target realtime, max quality" preset (triangles,
// one primitive kind per mesh, smooth normals where they are missing, shared meshes found), but
// a mesh of a million triangles or more stays whole: the cut takes the first mesh, and a split
// one would be cut in part.
constexpr unsigned int IMPORT_FLAGS = aiProcessPreset_TargetRealtime_MaxQuality & ~aiProcess_SplitLargeMeshes;

// Imports the model file and loads every diffuse texture its materials name (needs a GL
// context). Null when the file cannot be imported; ends the process when a texture cannot
// be loaded.
const aiScene* loadasset(const char* path);

}  // namespace Util
