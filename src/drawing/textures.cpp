// Loading the diffuse textures that the model's materials name, and finding them again.

#include "drawing/textures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <IL/il.h>

namespace {

// Diffuse texture path, with backslashes turned into slashes, to its GL texture name.
std::map<std::string, GLuint> texture_map;

std::string slashed(const aiString& path)
{
  std::string s(path.data, path.length);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string get_base_path(const std::string& path)
{
  const size_t pos = path.find_last_of("\\/");
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

void collect_texture_paths(const aiScene* scene)
{
  for (unsigned int i = 0; i < scene->mNumMaterials; ++i) {
    aiString path;
    for (unsigned int id = 0; scene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, id, &path, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr) == AI_SUCCESS;
         ++id) {
      texture_map.emplace(slashed(path), 0);
    }
  }
}

// Loads a texture into the bound image: from the model file itself when the model embeds it
// (as binary glTF files usually do), otherwise from the file it names beside the model.
bool load_image(const aiScene* scene, const std::string& basepath, const std::string& path)
{
  if (const aiTexture* embedded = scene->GetEmbeddedTexture(path.c_str())) {
    if (embedded->mHeight == 0) return ilLoadL(IL_TYPE_UNKNOWN, embedded->pcData, embedded->mWidth);
    // Raw texels: blue, green, red and alpha bytes.
    return ilTexImage(embedded->mWidth, embedded->mHeight, 1, 4, IL_BGRA, IL_UNSIGNED_BYTE, embedded->pcData);
  }
  return ilLoadImage((basepath + path).c_str());
}

void upload_texture(GLuint name)
{
  if (!ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) exit(-1);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // RGB rows are tightly packed: with GL's default 4-byte row alignment an image whose width is
  // not a multiple of 4 would be read skewed and past the end of its pixels.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, ilGetInteger(IL_IMAGE_BPP), ilGetInteger(IL_IMAGE_WIDTH),
               ilGetInteger(IL_IMAGE_HEIGHT), 0, ilGetInteger(IL_IMAGE_FORMAT), GL_UNSIGNED_BYTE, ilGetData());
}

}  // namespace

void init_texture(const aiScene* scene, const std::string& modelpath)
{
  if (ilGetInteger(IL_VERSION_NUM) < 178) {
    perror("Wrong DevIL Version");
    exit(-1);
  }
  ilInit();
  texture_map.clear();
  collect_texture_paths(scene);
  const int total = static_cast<int>(texture_map.size());
  std::vector<GLuint> texture_id(total);
  std::vector<ILuint> image_id(total);
  ilGenImages(total, image_id.data());
  glGenTextures(total, texture_id.data());
  const std::string basepath = get_base_path(modelpath);
  int i = 0;
  for (auto& entry : texture_map) {
    entry.second = texture_id[i];
    ilBindImage(image_id[i]);
    if (!load_image(scene, basepath, entry.first)) {
      perror("error");
      exit(-1);
    }
    upload_texture(texture_id[i]);
    ++i;
  }
  ilDeleteImages(total, image_id.data());
}

GLuint texture_named(const aiString& path)
{
  const auto it = texture_map.find(slashed(path));
  return it == texture_map.end() ? 0 : it->second;
}
