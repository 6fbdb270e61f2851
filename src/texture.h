#pragma once
// Texture loading, shared between the importer and the material code.

#include <string>

#include <assimp/scene.h>

// Loads and uploads every diffuse texture of every material, looked up relative to the model
// file's directory. Ends the process with status 255 when an image cannot be loaded.
void init_texture(const aiScene* scene, const std::string& modelpath);
