#pragma once
// Bytes to a scene for the cut's fuzz target: any bytes give a mesh and a level.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <assimp/scene.h>

struct FuzzMesh {
  std::unique_ptr<aiScene> scene;  // one mesh, on a child of the root, as an import puts it
  int level = 0;                   // 0 to 30
};

// Byte 0 picks the level, byte 1 the number of vertices; then three bytes per vertex pick its
// coordinates, and three bytes per face its corners. Coordinates come from a small grid, so that
// corners coincide or nearly do, and now and then are extreme (1e30, 1e-30, NaN, infinity); a
// face may repeat another or a corner of its own.
FuzzMesh fuzz_mesh(const std::uint8_t* data, std::size_t size);
