#pragma once
// The diffuse textures that the model's materials name: loaded once, at start-up, and found
// again by the path a material gives.

#include <string>

#include <GL/gl.h>
#include <assimp/scene.h>

// Loads and uploads every diffuse texture of every material, looked up relative to the model
// file's directory. Ends the process with status 255 when an image cannot be loaded.
void init_texture(const aiScene* scene, const std::string& modelpath);
// The GL texture of a material's diffuse texture path (backslashes count as slashes), or 0.
GLuint texture_named(const aiString& path);
