// The mark on the caps' material.

#include "util/cap_material.h"

#include <assimp/material.h>

namespace Util {

namespace {

// Caps are recognised by an integer 1 stored on their material under this key.
const char* const CUT_FACE_KEY = "$morvel.cut_face";

}  // namespace

void mark_as_cap(aiMaterial* material)
{
  const int yes = 1;
  material->AddProperty(&yes, 1, CUT_FACE_KEY, 0, 0);
}

bool is_cap(const aiScene* scene, const aiMesh* mesh)
{
  int flag = 0;
  // The index is tested before the array is read; a material without the key is no cap.
  return mesh->mMaterialIndex < scene->mNumMaterials &&
         scene->mMaterials[mesh->mMaterialIndex]->Get(CUT_FACE_KEY, 0, 0, flag) == AI_SUCCESS && flag == 1;
}

}  // namespace Util
