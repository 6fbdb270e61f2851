#pragma once
// Drawing meshes from buffers on the GPU: each vertex array is uploaded once, the first time a
// mesh that uses it is drawn, and each mesh keeps an index buffer of its own.

#include <cstddef>

#include <assimp/scene.h>

namespace Draw {

// Draws the mesh's faces with the current material and matrices: lit when it has normals,
// textured when it is lit and has texture coordinates, coloured by its vertex colours.
void mesh(const aiMesh* mesh);
// Deletes every buffer, for scenes that are about to be released. Makes no GL call when no mesh
// has been drawn.
void forget_buffers();
// Deletes the buffers of every mesh but those of `kept` (which may be null), for meshes that are
// drawn no more.
void forget_buffers_except(const aiScene* kept);
// How many buffers are held: each mesh drawn since it was last forgotten holds a few.
std::size_t buffers_held();

}  // namespace Draw
