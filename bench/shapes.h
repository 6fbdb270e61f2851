#pragma once
// Generated scenes for the benchmarks. They are never released: the benchmarks end soon after.

#include <string>

#include <assimp/scene.h>

// A closed, bumpy sphere of about `triangles` triangles, one mesh on one child of the root.
aiScene* blob_scene(unsigned int triangles);
// The scene's first mesh as an OBJ file.
void write_obj(const aiScene* scene, const std::string& path);
// One mesh's faces shared out among `pieces` meshes over the same vertex array, one node each,
// as a cut leaves them.
aiScene* split_scene(const aiScene* whole, unsigned int pieces);
// `parts` blobs of about `triangles` triangles each, side by side, as separate objects of an OBJ
// file whose material names `texture` (a path beside the file).
void write_textured_parts(unsigned int parts, unsigned int triangles, const std::string& texture,
                          const std::string& path);
