#pragma once
// The cheapest way to share faces out between two sides: one maximum flow.

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "cut/face_graph.h"

namespace Cut {

// What a border along the edge of a face's link costs.
typedef std::function<double(std::size_t, const FaceGraph::Link&)> EdgeCost;

// Side 0 or 1 for each of `faces`, in their order, minimising the cost of the borders between
// the sides (the graph's cost of every edge whose faces end on different sides) plus, for each
// face, `side_cost[k][side]`. An infinite side cost keeps a face off that side. A face outside
// `faces` stands on `fixed_side(face)` (0 or 1), or counts on neither (-1): edges to it cost the
// same whichever side the face inside takes. `edge_cost(face, link)`, where given, is what a border
// along the link's edge costs in place of the graph's cost.
std::vector<int> min_cut(const FaceGraph& graph, const std::vector<std::size_t>& faces,
                         const std::vector<std::array<double, 2>>& side_cost,
                         const std::function<int(std::size_t)>& fixed_side, const EdgeCost& edge_cost = nullptr);

}  // namespace Cut
