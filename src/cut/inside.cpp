// Telling inside from outside by rays cast against the surface's faces.

#include "cut/inside.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <CGAL/intersections.h>

namespace Cut {

namespace {

// A segment from the surface inwards is looked at from this share of its length off the surface:
// at the surface itself it touches the surface's own faces.
const double OFF_SURFACE = 1e-3;
// A point this close to the surface, as a share of the solid's size, is on it, not inside.
const double ON_SURFACE = 1e-6;
// Directions of the rays whose crossings with the surface tell inside from outside; uneven, so
// that no ray runs along an edge of a mesh built on a grid.
const Vector3 RAYS[] = {{0.5773, 0.5774, 0.5775},
                        {-0.6412, 0.2113, 0.7378},
                        {0.1329, -0.9412, 0.3105},
                        {-0.3001, -0.4003, -0.8655},
                        {0.8271, -0.1172, -0.5496}};

}  // namespace

Inside::Inside(const Mesh& surface) : _grid(surface)
{
  _on_surface = ON_SURFACE * diagonal(_grid.bbox());
}

bool Inside::holds(const Point3& p) const
{
  const Vector3 margin(_on_surface, _on_surface, _on_surface);
  if (_grid.empty() || _grid.meets(Kernel::Iso_cuboid_3(p - margin, p + margin))) return false;
  // Rays are cast only until most of them agree: on a closed surface, the first three.
  const std::size_t most = std::size(RAYS) / 2 + 1;
  std::size_t odd = 0, even = 0;
  for (const Vector3& direction : RAYS) {
    ++(_grid.met_by(Kernel::Ray_3(p, direction)).size() % 2 == 1 ? odd : even);
    if (odd == most || even == most) break;
  }
  return odd == most;
}

std::optional<Point3> Inside::near(const Point3& p) const
{
  if (holds(p)) return p;
  std::optional<Point3> deepest;
  double longest = 0;
  for (const Vector3& direction : RAYS) {
    for (const Vector3& d : {direction, -direction}) {
      const std::vector<double> hits = crossings(Kernel::Ray_3(p, d));
      for (std::size_t k = 0; k + 1 < hits.size(); ++k) {
        const Point3 middle = p + d * ((hits[k] + hits[k + 1]) / 2);
        if (!holds(middle)) continue;
        if (hits[k + 1] - hits[k] > longest) {
          longest = hits[k + 1] - hits[k];
          deepest = middle;
        }
        break;
      }
    }
  }
  return deepest;
}

std::optional<Point3> Inside::beneath(const Point3& p, const Vector3& normal) const
{
  if (!(normal.squared_length() > 0)) return std::nullopt;
  for (const Vector3& d : {-normal, normal}) {
    const std::vector<double> hits = crossings(Kernel::Ray_3(p, d));
    for (std::size_t k = 0; k + 1 < hits.size(); ++k) {
      const Point3 middle = p + d * ((hits[k] + hits[k + 1]) / 2);
      if (holds(middle)) return middle;
    }
  }
  return std::nullopt;
}

std::optional<double> Inside::exit_along(const Point3& p, const Vector3& d) const
{
  const double off = _on_surface / std::sqrt(d.squared_length());
  const std::vector<double> hits = crossings(Kernel::Ray_3(p, d));
  const auto beyond = std::upper_bound(hits.begin(), hits.end(), off);
  // A ray that starts inside crosses the surface an odd number of times on its way out; one that
  // runs out of the solid at p crosses it back in first.
  if (beyond == hits.end() || (hits.end() - beyond) % 2 == 0) return std::nullopt;
  return *beyond;
}

bool Inside::clear(const Point3& a, const Point3& b, bool a_on_surface, bool b_on_surface) const
{
  const double from = a_on_surface ? OFF_SURFACE : 0, to = b_on_surface ? 1 - OFF_SURFACE : 1;
  return !_grid.meets(Kernel::Segment_3(a + (b - a) * from, a + (b - a) * to), _on_surface);
}

std::vector<double> Inside::crossings(const Kernel::Ray_3& ray) const
{
  const Vector3 d = ray.to_vector();
  std::vector<double> along;
  const auto add = [&](const Point3& q) { along.push_back((q - ray.source()) * d / d.squared_length()); };
  for (std::size_t t : _grid.met_by(ray)) {
    const auto c = CGAL::intersection(ray, _grid.triangle(t));
    if (!c) continue;
    if (const Point3* q = boost::get<Point3>(&*c)) {
      add(*q);
    } else if (const Kernel::Segment_3* s = boost::get<Kernel::Segment_3>(&*c)) {
      add(s->source());
      add(s->target());
    }
  }
  std::sort(along.begin(), along.end());
  return along;
}

}  // namespace Cut
