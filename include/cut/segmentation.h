#pragma once
// The segmentation library's own segments of a surface, by shape diameter.

#include <cstddef>
#include <vector>

#include "util.h"

namespace Cut {

// Per face of `mesh`, the library's segment at the level's smoothing, or at finer smoothing when
// that gives fewer than `target` segments; every face in segment 0 when the shape gives no
// usable diameters. Adds the time of the library's two steps to `times`. Throws when the library
// refuses the mesh.
std::vector<std::size_t> segment_by_shape(Mesh& mesh, int level, std::size_t target, Util::CutTimes& times);

}  // namespace Cut
