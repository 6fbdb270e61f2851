#pragma once
// Straightening the borders between pieces once their number is right.

#include <cstddef>
#include <vector>

#include "cut/face_graph.h"

namespace Cut {

// One pass over every border between two pieces (`label`, per face, numbered 0, 1, 2 ...): the
// faces near it may change sides where that makes the border cheaper by the graph's costs. No
// piece is emptied, made smaller than a tenth of the mean piece's area (unless it already was,
// and then it only grows), or left in more patches than it had. The same labels give the same
// result.
void smooth_borders(const FaceGraph& graph, std::vector<std::size_t>& label);

}  // namespace Cut
