#pragma once
// Cutting the model's first mesh into pieces: the surface, the library's segments by shape
// diameter, as many pieces as the level asks for, smoother borders, caps that close them, and a
// scene of the pieces.

#include <cstddef>

#include <assimp/scene.h>

namespace Util {

// Cuts the first triangle mesh of `scene` into segments, one node per segment, drawing its share
// of the mesh and the caps that close it, where the scene's nodes put the mesh. The result shares
// the source's arrays, so the source must outlive it; the game keeps it until the process ends,
// and release_cut frees what is its own. Prints "Number of segments: N". Throws "No Mesh Found"
// when there is no mesh to cut.
aiScene* cut(const aiScene* scene, int level);
// Frees a scene that cut returned, leaving the source's arrays alone.
void release_cut(aiScene* cut);

// Seconds the last cut spent computing shape diameters, segmenting them, closing the pieces, and
// in all.
struct CutTimes {
  double sdf = 0;
  double segmentation = 0;
  double caps = 0;  // closing the pieces
  double total = 0;
  std::size_t segmented_faces = 0;  // faces the library worked on: the surface's, or its copy's
};
const CutTimes& last_cut_times();

}  // namespace Util
