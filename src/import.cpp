// Importing the model file with its textures.

#include <string>

#include <assimp/cimport.h>

#include "texture.h"
#include "util.h"

namespace {

// The import library's "target realtime, max quality" preset: triangles, one primitive kind
// per mesh, smooth normals where they are missing, and the node hierarchy kept as it is.
const unsigned int IMPORT_FLAGS = 0x379ECB;

}  // namespace

namespace Util {

const aiScene* loadasset(const char* path)
{
  const aiScene* scene = aiImportFile(path, IMPORT_FLAGS);
  if (!scene) return nullptr;
  init_texture(scene, std::string(path));
  return scene;
}

}  // namespace Util
