#pragma once
// Straightening the borders between pieces once their number is right.

#include <cstddef>
#include <vector>

#include "cut/face_graph.h"
#include "cut/mesh.h"

namespace Cut {

// One pass over every border between two pieces (`label`, per face, numbered 0, 1, 2 ...): the
// faces near it may change sides where that makes the border cheaper by the graph's costs. No
// piece is emptied, made smaller than a tenth of the mean piece's area (unless it already was,
// and then it only grows), or left in more patches than it had. The same labels give the same
// result.
void smooth_borders(const Mesh& mesh, const FaceGraph& graph, std::vector<std::size_t>& label);

// One pass over every border between two pieces that is far from flat: the faces near it may
// change sides where that lays it nearer the plane it lies nearest and it costs no more by the
// graph's costs, as a saw lays a cut across a limb where the segments' border winds round its
// joint. The same rules keep the pieces' shapes as in smoothing.
void flatten_borders(const Mesh& mesh, const FaceGraph& graph, std::vector<std::size_t>& label);

}  // namespace Cut
