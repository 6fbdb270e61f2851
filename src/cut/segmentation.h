#pragma once
// The segmentation library's own segments of a surface, by shape diameter.

#include <cstddef>
#include <vector>

#include "cut/cut.h"
#include "cut/mesh.h"

namespace Cut {

// How the library's smoothing is chosen: the level's own, then a finer one, if there is one,
// when that gives too few segments; or, where every run counts (a large surface's copy), the
// finer of the two at once.
enum class Smoothing { OWN_THEN_FINER, FINER_AT_ONCE };

// How many different values there are: asked for more clusters than that, the library's
// clustering cannot start, and recurses until the stack runs out.
std::size_t distinct_values(std::vector<double> values);

// Per face of `mesh`, the library's segment at the smoothing chosen; every face in segment 0 when
// the shape gives no usable diameters. Adds the time of the library's two steps to `times`.
// Throws when the library refuses the mesh.
std::vector<std::size_t> segment_by_shape(Mesh& mesh, int level, std::size_t target, Smoothing smoothing,
                                          Util::CutTimes& times);

}  // namespace Cut

namespace Util {

// The library's shape diameter of every face (smoothed and normalised, as its sdf_values gives
// them), computed on every core.
void sdf_values_on_all_cores(const Mesh& mesh, Mesh::Property_map<Mesh::Face_index, double> sdf, double cone_angle,
                             std::size_t rays);

}  // namespace Util
