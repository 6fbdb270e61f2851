#pragma once
// A surface's triangles sorted into a grid of boxes, so that a segment, a ray or a small box is
// tested only against the triangles along its way. Unlike a tree, the grid is built in two passes
// over the triangles, which on a surface of a million faces costs a small share of the tree.
// Triangles without area bound nothing and are left out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cut/mesh.h"

namespace Cut {

// The length of the box's diagonal.
double diagonal(const CGAL::Bbox_3& box);

class TriangleGrid {
 public:
  explicit TriangleGrid(const Mesh& surface);

  bool empty() const { return _corners.empty(); }
  // The box round every triangle.
  const CGAL::Bbox_3& bbox() const { return _box; }
  // The triangles are numbered as the surface's faces with area are, in order.
  Kernel::Triangle_3 triangle(std::size_t t) const
  {
    const std::array<std::uint32_t, 3>& c = _corners[t];
    return {_points[c[0]], _points[c[1]], _points[c[2]]};
  }

  // Whether a triangle meets the segment, other than by the segment lying in its plane: both ends
  // within `lying` of the plane. One without length meets none.
  bool meets(const Kernel::Segment_3& segment, double lying = -1) const;
  // Whether a triangle meets the box.
  bool meets(const Kernel::Iso_cuboid_3& box) const;
  // Whether one of the triangles meets this one; one without area meets none.
  bool meets(const Kernel::Triangle_3& triangle) const;
  // The triangles the ray meets, each once; a ray without direction meets none.
  std::vector<std::size_t> met_by(const Kernel::Ray_3& ray) const;

 private:
  typedef std::array<std::size_t, 3> Cell;

  // The cells a box spans, first and last along each axis.
  std::pair<Cell, Cell> cells_of(const CGAL::Bbox_3& box) const;
  // The cells a triangle's box spans, widened so that a triangle on a wall is in both cells.
  std::pair<Cell, Cell> cells_of(const Kernel::Triangle_3& t) const;
  std::size_t index(const Cell& cell) const { return (cell[2] * _cells[1] + cell[1]) * _cells[0] + cell[0]; }
  // Calls `each` with every triangle and every cell its box spans.
  template <class Each>
  void each_cell_of_each_triangle(Each each) const;
  // Whether the triangles' boxes span at most `most` cells in all, counted without visiting them.
  bool entries_within(std::size_t most) const;
  // The cells that each triangle's box spans, one entry per triangle and cell, in `_items`; a
  // coarser grid where they would be too many.
  void sort_into_cells();
  // Calls `visit` with each cell's index that the line p + t d, t from `from` to `to`, passes
  // through, in order, until it returns true; returns whether it did.
  template <class Visit>
  bool along(const Point3& p, const Vector3& d, double from, double to, Visit visit) const;
  // Whether a triangle in the cells that the query's box spans meets it.
  template <class Query>
  bool meets_in_box(const Query& query) const;
  // Calls `visit` with each triangle of the cell until it returns true; returns whether it did.
  template <class Visit>
  bool in_cell(std::size_t cell, Visit visit) const;

  // The surface's points, and per triangle its corners among them: on a closed surface about a
  // third of the memory of the triangles themselves, which on a million faces is slow to fill.
  std::vector<Point3> _points;
  std::vector<std::array<std::uint32_t, 3>> _corners;
  CGAL::Bbox_3 _box;
  Cell _cells{1, 1, 1};                  // along x, y and z
  std::array<double, 3> _size{1, 1, 1};  // a cell's
  std::vector<std::uint32_t> _first;     // per cell, where its triangles begin in `_items`; and the end
  std::vector<std::uint32_t> _items;
};

}  // namespace Cut
