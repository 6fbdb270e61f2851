#pragma once
// A simplified copy of a large surface, on which the shape diameters and the library's
// segmentation run in a fraction of the time, and the way back from the copy's faces to the
// full surface's.

#include <cstddef>
#include <vector>

#include "util.h"

namespace Proxy {

// Surfaces of more faces than this are segmented through a copy.
constexpr std::size_t ABOVE_FACES = 50000;
// Faces the copy aims at.
constexpr std::size_t COPY_FACES = 20000;

// The surface simplified to about `faces` faces, made only of triangles of some area that keep it
// manifold. Empty when the surface cannot be simplified into any such triangle.
Mesh simplified_copy(const Mesh& full, std::size_t faces);
// Per face of `full`, in order: the face of `copy` nearest to its centroid.
std::vector<std::size_t> nearest_copy_faces(const Mesh& copy, const Mesh& full);

}  // namespace Proxy
