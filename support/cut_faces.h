#pragma once
// Measures of a cut's faces, the caps: whether the pieces they close cross themselves or reach out
// of the model, and whether each cap lies face to face with its neighbour's, flat. For the
// benchmark.

#include <cstddef>

#include <assimp/scene.h>

namespace Util {

// A model's own surface, its corners welded by position.
struct ModelSurface {
  bool closed = false;    // every edge between two faces: only then does it have an inside
  bool crossing = false;  // some of its faces cross others
};

// Plain numbers, so that they can pass between processes as they are.
struct CutFaces {
  std::size_t caps = 0;      // cap triangles of all pieces
  std::size_t crossing = 0;  // pieces whose surface and caps together cross themselves
  bool model_closed = false;
  std::size_t outside = 0;  // cap triangles whose centroid is not inside a closed model; 0 when open
  // Cap triangles that not exactly one other piece holds among its caps, wound the other way.
  std::size_t single = 0;
  // Per pair of pieces, the face they share: one piece's cap triangles that the other holds
  // reversed, all together even where they lie apart; but for those below a millionth of the caps'
  // area. A face's fold is its area over the length of its vector area: 1 when flat, more the more
  // it folds. A face held both ways by the same pair makes the worst infinite and stays out of the
  // mean.
  std::size_t shared_faces = 0;
  double fold = 1;        // weighted by the faces' area
  double worst_fold = 1;  // the largest
};

ModelSurface model_surface(const aiMesh* model);
// `model` is the mesh that the cut was made of, as imported.
CutFaces cut_faces(const aiScene* cut, const aiMesh* model);

}  // namespace Util
