#pragma once
// How the pieces of a cut look: how ragged the borders between them run, and whether each piece
// is one connected patch. Shared by the tests and the benchmark.

#include <array>
#include <cstddef>
#include <vector>

#include <assimp/scene.h>

#include "cut/mesh.h"

namespace Util {

// Triangles over shared corners, each with the piece it belongs to.
struct LabelledTriangles {
  std::vector<aiVector3D> corners;
  std::vector<std::array<unsigned int, 3>> triangles;
  std::vector<std::size_t> piece;  // per triangle
  std::vector<bool> cap;           // per triangle: whether it closes its piece, off the model's surface
};

// A run of edges between the same two pieces, from a corner where three pieces meet to the next
// (or all the way round, when it meets no other piece).
struct BorderChain {
  std::vector<aiVector3D> points;  // in order; a closed chain repeats its first point at the end
  bool closed = false;
};

struct PieceShapes {
  // The borders' length along the edges, and along chords through every sixth vertex, summed
  // over the chains of four vertices or more. A border following a smooth curve has a ratio of
  // about 1.3 on ordinary meshes; saw-teeth push it up.
  double along_edges = 0;
  double along_chords = 0;
  std::size_t chains = 0;             // those counted
  std::size_t pieces_in_patches = 0;  // pieces made of more than one patch of faces joined by edges
  std::size_t surfaces = 0;           // patches of the whole mesh

  // 1 when no chain is long enough to count.
  double border_ratio() const { return along_chords > 0 ? along_edges / along_chords : 1.0; }
};

// A piece as a solid: its surface and its caps.
struct PieceSolid {
  bool closed = false;  // every edge of its triangles is used by two of them, once each way
  double volume = 0;    // signed: positive when its triangles are wound outwards
};

// The triangles of a cut's pieces, piece i being the root's child i, with or without their caps.
// Corners are welded by position, so pieces that share positions but not indices still meet.
LabelledTriangles triangles_of_cut(const aiScene* cut, bool with_caps = false);
// The mesh's triangles, corners welded by position, all of piece 0.
LabelledTriangles triangles_of_mesh(const aiMesh* mesh);
// Signed volume of the mesh's faces: positive when they are wound outwards round a closed shape.
double signed_volume(const aiMesh* mesh);
std::vector<PieceSolid> piece_solids(const aiScene* cut);
// The surface's triangles, with `piece` given per face.
LabelledTriangles triangles_of_surface(const Mesh& mesh, const std::vector<std::size_t>& piece);
std::vector<BorderChain> border_chains(const LabelledTriangles& mesh);
PieceShapes piece_shapes(const LabelledTriangles& mesh);

}  // namespace Util
