// Two sides by one maximum flow (Boykov and Kolmogorov's algorithm, from Boost).

#include "cut/min_cut.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

// GCC takes the optional inside Boost's edge iterator, which the flow walks, for uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/boykov_kolmogorov_max_flow.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace Cut {

namespace {

typedef boost::adjacency_list_traits<boost::vecS, boost::vecS, boost::directedS> Traits;
typedef boost::adjacency_list<
    boost::vecS, boost::vecS, boost::directedS,
    boost::property<boost::vertex_color_t, boost::default_color_type,
                    boost::property<boost::vertex_distance_t, long,
                                    boost::property<boost::vertex_predecessor_t, Traits::edge_descriptor>>>,
    boost::property<boost::edge_capacity_t, long long,
                    boost::property<boost::edge_residual_capacity_t, long long,
                                    boost::property<boost::edge_reverse_t, Traits::edge_descriptor>>>>
    FlowGraph;

// An edge from u to v that can carry `forward`, and its reverse that can carry `backward`.
void add_edge_pair(FlowGraph& g, std::size_t u, std::size_t v, long long forward, long long backward)
{
  const auto there = boost::add_edge(u, v, g).first;
  const auto back = boost::add_edge(v, u, g).first;
  boost::put(boost::edge_capacity, g, there, forward);
  boost::put(boost::edge_capacity, g, back, backward);
  boost::put(boost::edge_reverse, g, there, back);
  boost::put(boost::edge_reverse, g, back, there);
}

// The flow runs on whole numbers: with fractions, rounding leaves tiny residues that it keeps
// pushing through one by one. All finite costs together come to this many units; a cost that must
// never be cut comes to more than all of them.
const long long ALL_FINITE = 1LL << 40;
const long long FORBIDDEN = 1LL << 42;

// What a border along the link's edge costs: `edge_cost`'s, where given, else the graph's own.
double cost_of(const EdgeCost& edge_cost, std::size_t face, const FaceGraph::Link& link)
{
  return edge_cost ? edge_cost(face, link) : link.cost;
}

// Units per cost, so that all finite costs of the problem come to ALL_FINITE.
double units_per_cost(const FaceGraph& graph, const std::vector<std::size_t>& faces,
                      const std::vector<std::array<double, 2>>& side_cost, const EdgeCost& edge_cost)
{
  double sum = 0;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    for (double c : side_cost[k]) sum += std::isfinite(c) ? c : 0;
    for (const FaceGraph::Link& link : graph.links(faces[k])) {
      if (link.face == NONE) continue;
      const double c = cost_of(edge_cost, faces[k], link);
      sum += std::isfinite(c) ? c : 0;
    }
  }
  return sum > 0 ? static_cast<double>(ALL_FINITE) / sum : 0;
}

// A cost in units. What is not a number, from a surface with a corner that is not one, costs
// nothing, so that the flow always ends.
long long units(double cost, double unit)
{
  if (std::isinf(cost) && cost > 0) return FORBIDDEN;
  if (!(cost > 0) || !std::isfinite(cost)) return 0;
  return std::llround(std::min(cost * unit, static_cast<double>(ALL_FINITE)));
}

}  // namespace

std::vector<int> min_cut(const FaceGraph& graph, const std::vector<std::size_t>& faces,
                         const std::vector<std::array<double, 2>>& side_cost,
                         const std::function<int(std::size_t)>& fixed_side, const EdgeCost& edge_cost)
{
  const double unit = units_per_cost(graph, faces, side_cost, edge_cost);
  const auto capacity = [unit](double c) { return units(c, unit); };
  std::unordered_map<std::size_t, std::size_t> vertex;
  for (std::size_t k = 0; k < faces.size(); ++k) vertex.emplace(faces[k], k);
  const std::size_t source = faces.size(), sink = faces.size() + 1;
  FlowGraph g(faces.size() + 2);
  for (std::size_t k = 0; k < faces.size(); ++k) {
    // Cutting the source's edge puts the face on side 1, and the sink's on side 0.
    long long to_side[2] = {capacity(side_cost[k][0]), capacity(side_cost[k][1])};
    for (const FaceGraph::Link& link : graph.links(faces[k])) {
      if (link.face == NONE) continue;
      const auto inside = vertex.find(link.face);
      if (inside == vertex.end()) {
        const int side = fixed_side(link.face);
        if (side >= 0) to_side[1 - side] += capacity(cost_of(edge_cost, faces[k], link));
      } else if (inside->second > k) {
        const long long across = capacity(cost_of(edge_cost, faces[k], link));
        add_edge_pair(g, k, inside->second, across, across);
      }
    }
    // What both sides cost alike decides nothing; left in, the flow would push it through face by
    // face.
    const long long alike = std::min(to_side[0], to_side[1]);
    add_edge_pair(g, source, k, to_side[1] - alike, 0);
    add_edge_pair(g, k, sink, to_side[0] - alike, 0);
  }
  boost::boykov_kolmogorov_max_flow(g, source, sink);
  std::vector<int> side(faces.size());
  for (std::size_t k = 0; k < faces.size(); ++k) {
    side[k] = boost::get(boost::vertex_color, g, k) == boost::black_color ? 0 : 1;
  }
  return side;
}

}  // namespace Cut
