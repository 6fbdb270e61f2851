// Materials as fixed-function GL state.

#include "drawing/materials.h"

#include <GL/gl.h>

#include "drawing/textures.h"

namespace {

// The path is looked up among the textures loaded at start-up. A path that is not found there
// gives name 0, as does a material with no diffuse texture.
void bind_texture(const aiMaterial* mtl)
{
  aiString path;
  GLuint name = 0;
  if (mtl->GetTexture(aiTextureType_DIFFUSE, 0, &path, nullptr, nullptr, nullptr, nullptr, nullptr) == AI_SUCCESS) {
    name = texture_named(path);
  }
  // A material without a texture is drawn untextured, not with whatever was bound last.
  glBindTexture(GL_TEXTURE_2D, name);
}

void apply_material_color(const aiMaterial* mtl)
{
  // The three tables are read with the same index, so their order must match: entry 1 is specular
  // in each.
  static const char* const AI_COLOR_TYPE[4] = {"$clr.diffuse", "$clr.specular", "$clr.ambient", "$clr.emissive"};
  static const unsigned int GL_COLOR_TYPE[4] = {GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT, GL_EMISSION};
  static const float default_color[4][4] = {
      {0.8f, 0.8f, 0.8f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    aiColor4D color;
    if (aiGetMaterialColor(mtl, AI_COLOR_TYPE[i], 0, 0, &color) == AI_SUCCESS) {
      glMaterialfv(GL_FRONT_AND_BACK, GL_COLOR_TYPE[i], &color.r);
    } else {
      // GL keeps material colours between draws, so a colour the material lacks is set to a
      // default instead of being left as the previous mesh had it.
      glMaterialfv(GL_FRONT_AND_BACK, GL_COLOR_TYPE[i], default_color[i]);
    }
  }
}

void apply_material_shininess(const aiMaterial* mtl)
{
  float shininess = 0, strength = 0;
  unsigned int max = 1;
  const aiReturn ret1 = aiGetMaterialFloatArray(mtl, AI_MATKEY_SHININESS, &shininess, &max);
  // The count goes in as capacity and comes back as the number of values read, so it is set again
  // before the second call.
  max = 1;
  const aiReturn ret2 = aiGetMaterialFloatArray(mtl, AI_MATKEY_SHININESS_STRENGTH, &strength, &max);
  if (ret1 == AI_SUCCESS && ret2 == AI_SUCCESS) {
    // Strength scales the exponent: shininess 32 with strength 0.5 gives 16.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess * strength);
  } else {
    static const float no_specular[4] = {0, 0, 0, 0};
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    // This overrides the specular colour set by apply_material_color, which is why that function
    // has to run first.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, no_specular);
  }
}

void apply_material_fillmode(const aiMaterial* mtl)
{
  // Stays 0 when the material has no such key, which selects filled polygons.
  int wireframe = 0;
  unsigned int max = 1;
  aiGetMaterialIntegerArray(mtl, AI_MATKEY_ENABLE_WIREFRAME, &wireframe, &max);
  glPolygonMode(GL_FRONT_AND_BACK, wireframe != 0 ? GL_LINE : GL_FILL);
}

}  // namespace

namespace Util {

void apply_material(const aiMaterial* mtl)
{
  bind_texture(mtl);
  apply_material_color(mtl);
  apply_material_shininess(mtl);
  apply_material_fillmode(mtl);
}

}  // namespace Util
