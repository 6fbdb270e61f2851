#pragma once
// A simplified copy of a large surface, on which the shape diameters and the library's
// segmentation run in a fraction of the time, and the way back from the copy's faces to the
// full surface's.

#include <cstddef>
#include <vector>

#include "cut/mesh.h"

namespace Cut {

// Surfaces of more faces than this are segmented through a copy: above it the library's two
// steps take seconds, and grow with the faces.
constexpr std::size_t PROXY_ABOVE_FACES = 50000;
// Faces the copy aims at.
constexpr std::size_t PROXY_FACES = 20000;

// The surface (triangles only, nothing removed) simplified to about `faces` faces, made only of
// triangles of some area that keep it manifold. Empty when no such triangle is left.
Mesh simplified_copy(const Mesh& full, std::size_t faces);
// Per point, in order: the face of `copy` (which must have faces) nearest to it.
std::vector<std::size_t> nearest_faces(const Mesh& copy, const std::vector<Point3>& points);

}  // namespace Cut
