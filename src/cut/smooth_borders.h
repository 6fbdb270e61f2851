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
// result. `graph` is the graph of `mesh`.
void smooth_borders(const Mesh& mesh, const FaceGraph& graph, std::vector<std::size_t>& label);

// One pass over every border between two pieces that is far from flat: the faces near it may
// change sides to the cheapest border when a border costs more the farther it runs off the plane
// the old one lay nearest, as a saw lays a cut across a limb where the segments' border winds
// round its joint, where that border costs no more by the graph's own costs. The same rules keep
// the pieces' shapes as in smoothing. `graph` is the graph of `mesh`.
void flatten_borders(const Mesh& mesh, const FaceGraph& graph, std::vector<std::size_t>& label);

}  // namespace Cut
