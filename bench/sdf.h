#pragma once

#include <optional>

#include <assimp/mesh.h>

#include "piece_shapes.h"

// Prints the speed-up of the shape diameters on every core over the library's single thread.
void sdf_section();
// The pieces of the library's own segmentation of the mesh, with every argument at its default;
// none when its shape diameters are too few to cluster.
std::optional<Util::PieceShapes> library_default_shapes(const aiMesh* source);
