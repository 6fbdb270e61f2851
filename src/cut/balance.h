#pragma once
// Bringing a surface's segments to the number of pieces the level asks for.

#include <cstddef>
#include <vector>

#include "cut/face_graph.h"

namespace Cut {

// A piece under this share of the mean piece's area is a crumb.
const double CRUMB = 0.1;

// Segments of the graph's faces (`label`, any numbers, per face) merged and split until there
// are exactly `target` of them (one per face when there are fewer faces), none under a tenth of
// the mean segment's area where splitting can avoid it. Segments that come in the right number
// stay as they are unless one is that small; otherwise pieces under a fifth of the mean are
// merged away as well, and the largest split instead. A split runs along the cheapest border
// between two far ends of the segment; a patch that a split leaves apart from the rest of its
// segment joins the segment around it. Returns the segments numbered 0, 1, 2 ... in face order.
std::vector<std::size_t> balance(const FaceGraph& graph, std::vector<std::size_t> label, std::size_t target);

}  // namespace Cut
