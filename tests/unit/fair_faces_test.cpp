// Fairing a cut face: the border stays, the face spans it more tightly, and a face that would
// leave the solid stays as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/boost/graph/generators.h>

#include "cut/fair_faces.h"

namespace {

const int BORDER_POINTS = 24;

// A cube of the given half side about (x, 0, 0), in triangles.
Mesh cube(double half, double x)
{
  Mesh mesh;
  CGAL::make_hexahedron(Point3(x - half, -half, -half), Point3(x + half, -half, -half), Point3(x + half, half, -half),
                        Point3(x - half, half, -half), Point3(x - half, half, half), Point3(x - half, -half, half),
                        Point3(x + half, -half, half), Point3(x + half, half, half), mesh);
  CGAL::Polygon_mesh_processing::triangulate_faces(mesh);
  return mesh;
}

// A border like a saddle's rim, fanned from its middle: as a cut face through a limb bent at a
// joint first looks.
Cut::Cap saddle_fan()
{
  Cut::Cap fan;
  const auto rim = [](int k) {
    const double t = 2 * M_PI * (k % BORDER_POINTS) / BORDER_POINTS;
    return Point3(std::cos(t), std::sin(t), 0.5 * std::cos(2 * t));
  };
  for (int k = 0; k < BORDER_POINTS; ++k) fan.push_back({rim(k), rim(k + 1), Point3(0, 0, 0)});
  return fan;
}

double area(const Cut::Cap& face)
{
  double sum = 0;
  for (const Cut::CapTriangle& t : face) sum += std::sqrt(CGAL::squared_area(t[0], t[1], t[2]));
  return sum;
}

// The edges the face runs along, each as its triangles run it.
std::set<std::pair<Point3, Point3>> directed_edges(const Cut::Cap& face)
{
  std::set<std::pair<Point3, Point3>> edges;
  for (const Cut::CapTriangle& t : face) {
    for (int k = 0; k < 3; ++k) edges.insert({t[k], t[(k + 1) % 3]});
  }
  return edges;
}

TEST(FairFaces, AFanOverASaddlesRimBecomesATighterFilmOnTheSameBorderInsideTheSolid)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  const Cut::Cap fan = saddle_fan();
  const Cut::Cap film = Cut::faired(fan, inside);
  EXPECT_GT(film.size(), 2 * fan.size()) << "no points of its own inside";
  // A saddle spans its rim with some 3 % less area than a cone from the rim's middle; with the
  // same border, that is 3 % less fold.
  EXPECT_LT(area(film), 0.985 * area(fan));
  const std::set<std::pair<Point3, Point3>> edges = directed_edges(film);
  for (const Cut::CapTriangle& t : fan) {
    EXPECT_EQ(edges.count({t[0], t[1]}), 1u) << "a border edge was moved, split or turned";
  }
  for (const Cut::CapTriangle& t : film) {
    for (const Point3& p : t) EXPECT_TRUE(inside.holds(p) || std::abs(std::hypot(p.x(), p.y()) - 1) < 1e-9);
  }
}

TEST(FairFaces, AFaceTheSolidDoesNotHoldStaysAsItWas)
{
  const Mesh away = cube(0.5, 0.9);
  const Cut::Inside inside(away);
  const Cut::Cap fan = saddle_fan();
  EXPECT_EQ(Cut::faired(fan, inside), fan);
}

}  // namespace
