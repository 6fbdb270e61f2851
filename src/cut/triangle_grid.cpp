// Sorting triangles into a grid, and walking a line through it cell by cell.

#include "cut/triangle_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <CGAL/intersections.h>

namespace Cut {

namespace {

// About this many cells per triangle: most cells then hold one or two small triangles.
const double CELLS_PER_TRIANGLE = 1;
// A side is cut into at most this many cells.
const double MOST_CELLS_ALONG = 1024;
// The grid is made coarser while its cells would hold more entries than this many per triangle:
// long triangles across the whole model would otherwise fill every cell they pass.
const std::size_t MOST_ENTRIES_PER_TRIANGLE = 16;
// A side thinner than this share of the longest is taken as this thick: a flat model still has
// cells of a size.
const double THINNEST_SIDE = 1e-3;
// Boxes are widened by this share of the grid's diagonal, so that a triangle on the wall between
// two cells is in both.
const double WIDENED = 1e-9;

CGAL::Bbox_3 widened(const CGAL::Bbox_3& box, double by)
{
  return CGAL::Bbox_3(box.xmin() - by, box.ymin() - by, box.zmin() - by, box.xmax() + by, box.ymax() + by,
                      box.zmax() + by);
}

// Both ends of the segment within `lying` of the triangle's plane.
bool in_plane(const Kernel::Segment_3& segment, const Kernel::Triangle_3& t, double lying)
{
  const Vector3 normal = CGAL::cross_product(t[1] - t[0], t[2] - t[0]);
  const double length = std::sqrt(normal.squared_length());
  const auto off = [&](const Point3& p) { return std::abs((p - t[0]) * normal) / length; };
  return off(segment.source()) <= lying && off(segment.target()) <= lying;
}

}  // namespace

double diagonal(const CGAL::Bbox_3& box)
{
  return std::sqrt(CGAL::square(box.xmax() - box.xmin()) + CGAL::square(box.ymax() - box.ymin()) +
                   CGAL::square(box.zmax() - box.zmin()));
}

TriangleGrid::TriangleGrid(const Mesh& surface) : _points(surface.points().begin(), surface.points().end())
{
  for (Mesh::Face_index f : surface.faces()) {
    const Mesh::Halfedge_index h = surface.halfedge(f);
    const std::array<std::uint32_t, 3> corners{static_cast<std::uint32_t>(surface.source(h)),
                                               static_cast<std::uint32_t>(surface.target(h)),
                                               static_cast<std::uint32_t>(surface.target(surface.next(h)))};
    if (CGAL::collinear(_points[corners[0]], _points[corners[1]], _points[corners[2]])) continue;
    _corners.push_back(corners);
    _box += _points[corners[0]].bbox() + _points[corners[1]].bbox() + _points[corners[2]].bbox();
  }
  if (empty()) return;
  _box = widened(_box, WIDENED * diagonal(_box));
  double sides[3], longest = 0;
  for (int a = 0; a < 3; ++a) longest = std::max(longest, _box.max(a) - _box.min(a));
  for (int a = 0; a < 3; ++a) sides[a] = std::max(_box.max(a) - _box.min(a), THINNEST_SIDE * longest);
  const double cells = CELLS_PER_TRIANGLE * static_cast<double>(_corners.size());
  const double side = std::cbrt(sides[0] * sides[1] * sides[2] / cells);
  for (int a = 0; a < 3; ++a) _cells[a] = static_cast<std::size_t>(std::clamp(std::ceil(sides[a] / side), 1.0, MOST_CELLS_ALONG));
  sort_into_cells();
}

std::pair<TriangleGrid::Cell, TriangleGrid::Cell> TriangleGrid::cells_of(const CGAL::Bbox_3& box) const
{
  Cell low, high;
  for (int a = 0; a < 3; ++a) {
    const auto at = [&](double x) {
      const double k = std::floor((x - _box.min(a)) / _size[a]);
      if (!(k > 0)) return std::size_t(0);
      return static_cast<std::size_t>(std::min(k, static_cast<double>(_cells[a] - 1)));
    };
    low[a] = at(box.min(a));
    high[a] = at(box.max(a));
  }
  return {low, high};
}

template <class Each>
void TriangleGrid::each_cell_of_each_triangle(Each each) const
{
  for (std::size_t t = 0; t < _corners.size(); ++t) {
    const auto [low, high] = cells_of(triangle(t));
    for (std::size_t z = low[2]; z <= high[2]; ++z)
      for (std::size_t y = low[1]; y <= high[1]; ++y)
        for (std::size_t x = low[0]; x <= high[0]; ++x) each(t, index({x, y, z}));
  }
}

std::pair<TriangleGrid::Cell, TriangleGrid::Cell> TriangleGrid::cells_of(const Kernel::Triangle_3& t) const
{
  return cells_of(widened(t.bbox(), WIDENED * diagonal(_box)));
}

bool TriangleGrid::entries_within(std::size_t most) const
{
  std::size_t entries = 0;
  for (std::size_t t = 0; t < _corners.size(); ++t) {
    const auto [low, high] = cells_of(triangle(t));
    entries += (high[0] - low[0] + 1) * (high[1] - low[1] + 1) * (high[2] - low[2] + 1);
    if (entries > most) return false;
  }
  return true;
}

void TriangleGrid::sort_into_cells()
{
  for (;;) {
    for (int a = 0; a < 3; ++a) {
      _size[a] = (_box.max(a) - _box.min(a)) / static_cast<double>(_cells[a]);
      // All the triangles in one point: one cell of any size holds them.
      if (!(_size[a] > 0)) _size[a] = 1;
    }
    const bool coarsest = _cells[0] == 1 && _cells[1] == 1 && _cells[2] == 1;
    if (coarsest || entries_within(MOST_ENTRIES_PER_TRIANGLE * _corners.size())) break;
    for (std::size_t& n : _cells) n = (n + 1) / 2;
  }
  _first.assign(_cells[0] * _cells[1] * _cells[2] + 1, 0);
  each_cell_of_each_triangle([&](std::size_t, std::size_t cell) { ++_first[cell + 1]; });
  for (std::size_t c = 1; c < _first.size(); ++c) _first[c] += _first[c - 1];
  _items.resize(_first.back());
  std::vector<std::uint32_t> next(_first.begin(), _first.end() - 1);
  each_cell_of_each_triangle(
      [&](std::size_t t, std::size_t cell) { _items[next[cell]++] = static_cast<std::uint32_t>(t); });
}

template <class Visit>
bool TriangleGrid::in_cell(std::size_t cell, Visit visit) const
{
  for (std::uint32_t k = _first[cell]; k < _first[cell + 1]; ++k) {
    if (visit(_items[k])) return true;
  }
  return false;
}

template <class Visit>
bool TriangleGrid::along(const Point3& p, const Vector3& d, double from, double to, Visit visit) const
{
  // The stretch of the line inside the grid's box.
  for (int a = 0; a < 3; ++a) {
    if (d[a] == 0) {
      if (p[a] < _box.min(a) || p[a] > _box.max(a)) return false;
      continue;
    }
    const double t1 = (_box.min(a) - p[a]) / d[a], t2 = (_box.max(a) - p[a]) / d[a];
    from = std::max(from, std::min(t1, t2));
    to = std::min(to, std::max(t1, t2));
  }
  if (from > to) return false;
  const Point3 start = p + d * from;
  Cell cell = cells_of(start.bbox()).first;
  // Per axis: which way the line steps through the cells, where it meets the next wall, and how
  // far apart the walls are along it.
  long step[3];
  double next[3], apart[3];
  for (int a = 0; a < 3; ++a) {
    step[a] = d[a] > 0 ? 1 : (d[a] < 0 ? -1 : 0);
    if (step[a] == 0) {
      next[a] = apart[a] = std::numeric_limits<double>::infinity();
      continue;
    }
    const double wall = _box.min(a) + static_cast<double>(cell[a] + (step[a] > 0 ? 1 : 0)) * _size[a];
    next[a] = (wall - p[a]) / d[a];
    apart[a] = _size[a] / std::abs(d[a]);
  }
  for (;;) {
    if (visit(index(cell))) return true;
    const int a = static_cast<int>(std::min_element(next, next + 3) - next);
    if (next[a] > to) return false;
    if ((step[a] < 0 && cell[a] == 0) || (step[a] > 0 && cell[a] + 1 == _cells[a])) return false;
    cell[a] = static_cast<std::size_t>(static_cast<long>(cell[a]) + step[a]);
    next[a] += apart[a];
  }
}

bool TriangleGrid::meets(const Kernel::Segment_3& segment, double lying) const
{
  if (empty() || segment.is_degenerate()) return false;
  return along(segment.source(), segment.to_vector(), 0, 1, [&](std::size_t cell) {
    return in_cell(cell, [&](std::uint32_t t) {
      const Kernel::Triangle_3 met = triangle(t);
      return CGAL::do_intersect(segment, met) && !in_plane(segment, met, lying);
    });
  });
}

template <class Query>
bool TriangleGrid::meets_in_box(const Query& query) const
{
  if (empty() || !CGAL::do_overlap(query.bbox(), _box)) return false;
  const auto [low, high] = cells_of(query.bbox());
  for (std::size_t z = low[2]; z <= high[2]; ++z)
    for (std::size_t y = low[1]; y <= high[1]; ++y)
      for (std::size_t x = low[0]; x <= high[0]; ++x) {
        if (in_cell(index({x, y, z}), [&](std::uint32_t t) { return CGAL::do_intersect(query, triangle(t)); }))
          return true;
      }
  return false;
}

bool TriangleGrid::meets(const Kernel::Iso_cuboid_3& box) const
{
  return meets_in_box(box);
}

bool TriangleGrid::meets(const Kernel::Triangle_3& triangle) const
{
  return !triangle.is_degenerate() && meets_in_box(triangle);
}

std::vector<std::size_t> TriangleGrid::met_by(const Kernel::Ray_3& ray) const
{
  std::vector<std::size_t> met;
  if (empty() || ray.is_degenerate()) return met;
  along(ray.source(), ray.to_vector(), 0, std::numeric_limits<double>::infinity(), [&](std::size_t cell) {
    return in_cell(cell, [&](std::uint32_t t) {
      if (CGAL::do_intersect(ray, triangle(t))) met.push_back(t);
      return false;
    });
  });
  // A triangle across several cells is met in each.
  std::sort(met.begin(), met.end());
  met.erase(std::unique(met.begin(), met.end()), met.end());
  return met;
}

}  // namespace Cut
