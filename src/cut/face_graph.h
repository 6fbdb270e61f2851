#pragma once
// The faces of a triangle surface as a graph: which faces share an edge, and what a border
// between pieces costs along each edge. Splitting segments and smoothing borders both work on it.

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

#include "cut/mesh.h"

namespace Cut {

const std::size_t NONE = std::numeric_limits<std::size_t>::max();

class FaceGraph {
 public:
  // A face across an edge (NONE across the surface's own boundary) and the cost of a border
  // along that edge: the edge's length times a factor that falls from about 4.6 on a smooth or
  // convex surface to under 1 across a sharp concave crease, after the segmentation library's
  // own smoothness term.
  struct Link {
    std::size_t face = NONE;
    double cost = 0;
  };

  // Face k of the graph is face k of the mesh, whose faces must all be triangles.
  explicit FaceGraph(const Mesh& mesh);

  std::size_t size() const { return _area.size(); }
  double area(std::size_t f) const { return _area[f]; }
  const Point3& centre(std::size_t f) const { return _centre[f]; }
  const std::vector<Point3>& centres() const { return _centre; }
  const std::array<Link, 3>& links(std::size_t f) const { return _links[f]; }
  double total_area() const;
  double area_of(const std::vector<std::size_t>& faces) const;
  // The side of a square of the mean face's area: the scale of the mesh's detail.
  double face_scale() const;

  // Distances along the surface (from centroid to centroid) from `seed` to every face that
  // `inside` admits and a path through such faces reaches; infinity for the others.
  std::vector<double> distances(std::size_t seed, const std::function<bool(std::size_t)>& inside) const;
  // `faces` (a piece's faces, in any order) in patches that edges join, each in face order.
  std::vector<std::vector<std::size_t>> patches(const std::vector<std::size_t>& faces,
                                                const std::vector<std::size_t>& label) const;
  // How many patches `patches` would find.
  std::size_t patch_count(const std::vector<std::size_t>& faces, const std::vector<std::size_t>& label) const;

 private:
  // Calls `visit` with each patch of `faces`, in the order of the face it is found from, its
  // faces in the order they are reached.
  template <class Visit>
  void each_patch(const std::vector<std::size_t>& faces, const std::vector<std::size_t>& label, Visit visit) const;

  std::vector<double> _area;
  std::vector<Point3> _centre;
  std::vector<std::array<Link, 3>> _links;
};

}  // namespace Cut
