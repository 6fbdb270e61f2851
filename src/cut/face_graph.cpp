// The face graph of a surface and the cost of a border along each of its edges.

#include "cut/face_graph.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>

namespace Cut {

namespace {

typedef Mesh::Face_index Face;
typedef Mesh::Halfedge_index Halfedge;

// The library's smoothness term scales convex bends down by this much, so that a border prefers
// concave creases, where one part of a shape meets another.
const double CONVEX_FACTOR = 0.08;
// Bends gentler than this (a hundredth of a half turn, or an eighth of one when convex) all cost
// the same: the small angles between the facets of a smooth surface are noise that a border
// should not chase.
const double GENTLEST_BEND = 0.01;

// The bend across the edge of h as a share of a half turn, scaled down when convex, as the
// segmentation library measures it.
double bend(const Mesh& mesh, Halfedge h)
{
  const Point3& a = mesh.point(mesh.target(h));
  const Point3& b = mesh.point(mesh.source(h));
  const Point3& c = mesh.point(mesh.target(mesh.next(h)));
  const Point3& d = mesh.point(mesh.target(mesh.next(mesh.opposite(h))));
  const double between_planes = CGAL::approximate_dihedral_angle(a, b, c, d) / 180.0;
  const bool concave = between_planes > 0;
  const double angle = 1 - std::fabs(between_planes);
  return concave ? angle : angle * CONVEX_FACTOR;
}

double border_cost(const Mesh& mesh, Halfedge h)
{
  const double length = std::sqrt(CGAL::squared_distance(mesh.point(mesh.source(h)), mesh.point(mesh.target(h))));
  return length * -std::log(std::max(bend(mesh, h), GENTLEST_BEND));
}

Point3 centroid(const Mesh& mesh, Halfedge h)
{
  return CGAL::centroid(mesh.point(mesh.source(h)), mesh.point(mesh.target(h)), mesh.point(mesh.target(mesh.next(h))));
}

double triangle_area(const Mesh& mesh, Halfedge h)
{
  return std::sqrt(CGAL::squared_area(mesh.point(mesh.source(h)), mesh.point(mesh.target(h)),
                                      mesh.point(mesh.target(mesh.next(h)))));
}

}  // namespace

FaceGraph::FaceGraph(const Mesh& mesh)
{
  for (Face f : mesh.faces()) {
    const Halfedge first = mesh.halfedge(f);
    _area.push_back(triangle_area(mesh, first));
    _centre.push_back(centroid(mesh, first));
    std::array<Link, 3> links;
    int k = 0;
    for (Halfedge h : halfedges_around_face(first, mesh)) {
      const Face across = mesh.face(mesh.opposite(h));
      if (across != Mesh::null_face()) links[k] = {static_cast<std::size_t>(across), border_cost(mesh, h)};
      ++k;
    }
    _links.push_back(links);
  }
}

double FaceGraph::total_area() const
{
  return std::accumulate(_area.begin(), _area.end(), 0.0);
}

double FaceGraph::area_of(const std::vector<std::size_t>& faces) const
{
  double sum = 0;
  for (std::size_t f : faces) sum += _area[f];
  return sum;
}

double FaceGraph::face_scale() const
{
  return _area.empty() ? 0 : std::sqrt(total_area() / static_cast<double>(_area.size()));
}

std::vector<double> FaceGraph::distances(std::size_t seed, const std::function<bool(std::size_t)>& inside) const
{
  std::vector<double> distance(size(), std::numeric_limits<double>::infinity());
  typedef std::pair<double, std::size_t> Entry;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  distance[seed] = 0;
  queue.push({0, seed});
  while (!queue.empty()) {
    const auto [d, f] = queue.top();
    queue.pop();
    if (d > distance[f]) continue;
    for (const Link& link : _links[f]) {
      if (link.face == NONE || !inside(link.face)) continue;
      const double through = d + std::sqrt(CGAL::squared_distance(_centre[f], _centre[link.face]));
      if (through < distance[link.face]) {
        distance[link.face] = through;
        queue.push({through, link.face});
      }
    }
  }
  return distance;
}

template <class Visit>
void FaceGraph::each_patch(const std::vector<std::size_t>& faces, const std::vector<std::size_t>& label,
                           Visit visit) const
{
  std::vector<bool> seen(size(), false);
  std::vector<std::size_t> patch;
  for (std::size_t start : faces) {
    if (seen[start]) continue;
    patch.assign(1, start);
    seen[start] = true;
    for (std::size_t k = 0; k < patch.size(); ++k) {
      for (const Link& link : _links[patch[k]]) {
        if (link.face == NONE || seen[link.face] || label[link.face] != label[start]) continue;
        seen[link.face] = true;
        patch.push_back(link.face);
      }
    }
    visit(patch);
  }
}

std::vector<std::vector<std::size_t>> FaceGraph::patches(const std::vector<std::size_t>& faces,
                                                         const std::vector<std::size_t>& label) const
{
  // A piece's faces are mostly kept in order already, and sorting a quarter million of them again
  // costs more than finding its patches.
  std::vector<std::size_t> sorted;
  if (!std::is_sorted(faces.begin(), faces.end())) {
    sorted = faces;
    std::sort(sorted.begin(), sorted.end());
  }
  std::vector<std::vector<std::size_t>> result;
  each_patch(sorted.empty() ? faces : sorted, label, [&result](std::vector<std::size_t>& patch) {
    std::sort(patch.begin(), patch.end());
    result.push_back(patch);
  });
  return result;
}

std::size_t FaceGraph::patch_count(const std::vector<std::size_t>& faces, const std::vector<std::size_t>& label) const
{
  std::size_t count = 0;
  each_patch(faces, label, [&count](const std::vector<std::size_t>&) { ++count; });
  return count;
}

}  // namespace Cut
