// Importing the model file with its textures.

#include "import/import.h"

#include <string>

#include <assimp/cimport.h>

#include "drawing/textures.h"

namespace Util {

const aiScene* loadasset(const char* path)
{
  const aiScene* scene = aiImportFile(path, IMPORT_FLAGS);
  if (!scene) return nullptr;
  init_texture(scene, std::string(path));
  return scene;
}

}  // namespace Util
