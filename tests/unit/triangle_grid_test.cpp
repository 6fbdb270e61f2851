// The grid of a surface's triangles answers as testing every triangle would: for segments long and
// short, rays, small boxes, lines along the grid's axes, on a round, a flat and a spiky surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <CGAL/intersections.h>

#include "cut/triangle_grid.h"

namespace {

// A sphere of radius 1 about the origin, in rings and sectors.
Mesh sphere()
{
  Mesh mesh;
  const int rings = 16, sectors = 24;
  std::vector<std::vector<Mesh::Vertex_index>> v(rings + 1);
  for (int r = 0; r <= rings; ++r) {
    const double polar = M_PI * r / rings;
    for (int s = 0; s < sectors; ++s) {
      const double around = 2 * M_PI * s / sectors;
      v[r].push_back(mesh.add_vertex(
          Point3(std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around), std::cos(polar))));
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < sectors; ++s) {
      const int t = (s + 1) % sectors;
      mesh.add_face(v[r][s], v[r + 1][s], v[r + 1][t]);
      mesh.add_face(v[r][s], v[r + 1][t], v[r][t]);
    }
  }
  return mesh;
}

// A square sheet in the plane z = 0: the grid has no depth along z.
Mesh sheet()
{
  Mesh mesh;
  const int n = 20;
  std::vector<std::vector<Mesh::Vertex_index>> v(n + 1);
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) v[i].push_back(mesh.add_vertex(Point3(-1 + 2.0 * i / n, -1 + 2.0 * j / n, 0)));
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      mesh.add_face(v[i][j], v[i + 1][j], v[i + 1][j + 1]);
      mesh.add_face(v[i][j], v[i + 1][j + 1], v[i][j + 1]);
    }
  }
  return mesh;
}

// Long thin triangles from corner to corner of the box among small ones: so many cells each that
// the grid has to be made coarser.
Mesh spikes()
{
  Mesh mesh;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-1, 1), nudge(-0.01, 0.01);
  for (int k = 0; k < 300; ++k) {
    const Point3 a(coordinate(random), coordinate(random), coordinate(random));
    const Point3 b = k % 3 == 0 ? Point3(-a.x(), -a.y(), -a.z()) : a + Vector3(nudge(random), 0, nudge(random)) * 5;
    const Point3 c = a + Vector3(nudge(random), nudge(random), nudge(random));
    mesh.add_face(mesh.add_vertex(a), mesh.add_vertex(b), mesh.add_vertex(c));
  }
  return mesh;
}

// The mesh's triangles with area: the sphere's rings meet in one point at its poles.
std::vector<Kernel::Triangle_3> triangles_of(const Mesh& mesh)
{
  std::vector<Kernel::Triangle_3> all;
  for (Mesh::Face_index f : mesh.faces()) {
    const auto h = mesh.halfedge(f);
    const Kernel::Triangle_3 t(mesh.point(mesh.source(h)), mesh.point(mesh.target(h)),
                               mesh.point(mesh.target(mesh.next(h))));
    if (!t.is_degenerate()) all.push_back(t);
  }
  return all;
}

struct Shape {
  std::string name;
  std::function<Mesh()> make;
};

class TriangleGridAnswers : public ::testing::TestWithParam<Shape> {};

// Random points about the shape, some beyond its box; every fourth on a grid of round
// coordinates, so that lines run along the axes and through cell walls.
Point3 random_point(std::mt19937& random, int k)
{
  std::uniform_real_distribution<double> coordinate(-1.3, 1.3);
  if (k % 4 == 0) {
    std::uniform_int_distribution<int> step(-4, 4);
    return Point3(step(random) * 0.25, step(random) * 0.25, step(random) * 0.25);
  }
  return Point3(coordinate(random), coordinate(random), coordinate(random));
}

TEST_P(TriangleGridAnswers, AsEveryTriangleWould)
{
  const Mesh mesh = GetParam().make();
  const Cut::TriangleGrid grid(mesh);
  const std::vector<Kernel::Triangle_3> all = triangles_of(mesh);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> shortness(0.01, 0.2);
  int segments_met = 0, rays_met = 0, boxes_met = 0, triangles_met = 0;
  for (int k = 0; k < 600; ++k) {
    const Point3 a = random_point(random, k);
    Point3 b = random_point(random, k);
    if (k % 2) b = a + (b - a) * shortness(random);
    const Kernel::Segment_3 segment(a, b);
    const bool met = std::any_of(all.begin(), all.end(), [&](const auto& t) { return CGAL::do_intersect(segment, t); });
    EXPECT_EQ(grid.meets(segment), met) << GetParam().name << ": segment " << a << " - " << b;
    segments_met += met;

    const Kernel::Ray_3 ray(a, k % 5 == 0 ? Vector3(0, 0, 1) : b - a);
    std::vector<std::size_t> crossed;
    for (std::size_t t = 0; t < all.size(); ++t) {
      if (CGAL::do_intersect(ray, all[t])) crossed.push_back(t);
    }
    EXPECT_EQ(grid.met_by(ray), crossed) << GetParam().name << ": ray from " << a;
    rays_met += !crossed.empty();

    const double half = shortness(random) / 4;
    const Kernel::Iso_cuboid_3 box(a - Vector3(half, half, half), a + Vector3(half, half, half));
    const bool touched = std::any_of(all.begin(), all.end(), [&](const auto& t) { return CGAL::do_intersect(box, t); });
    EXPECT_EQ(grid.meets(box), touched) << GetParam().name << ": box about " << a;
    boxes_met += touched;

    const Kernel::Triangle_3 triangle(a, b, a + Vector3(half, -half, 2 * half));
    const bool cut_through =
        std::any_of(all.begin(), all.end(), [&](const auto& t) { return CGAL::do_intersect(triangle, t); });
    EXPECT_EQ(grid.meets(triangle), cut_through) << GetParam().name << ": triangle at " << a;
    triangles_met += cut_through;
  }
  // The cases include both answers, or the comparison would show little.
  EXPECT_GT(segments_met, 15) << GetParam().name;
  EXPECT_GT(rays_met, 30) << GetParam().name;
  EXPECT_GT(boxes_met, 10) << GetParam().name;
  EXPECT_GT(triangles_met, 30) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriangleGridAnswers,
                         ::testing::Values(Shape{"sphere", sphere}, Shape{"sheet", sheet}, Shape{"spikes", spikes}),
                         [](const auto& info) { return info.param.name; });

TEST(TriangleGrid, AnEmptySurfaceMeetsNothing)
{
  const Cut::TriangleGrid grid{Mesh()};
  EXPECT_TRUE(grid.empty());
  EXPECT_FALSE(grid.meets(Kernel::Segment_3(Point3(0, 0, 0), Point3(1, 1, 1))));
  EXPECT_TRUE(grid.met_by(Kernel::Ray_3(Point3(0, 0, 0), Vector3(1, 0, 0))).empty());
  EXPECT_FALSE(grid.meets(Kernel::Iso_cuboid_3(Point3(0, 0, 0), Point3(1, 1, 1))));
  EXPECT_FALSE(grid.meets(Kernel::Triangle_3(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0))));
}

// Along an edge of the sheet, as the spoke of a cut face may run along an edge of the surface: it
// meets the sheet, but only lying in its plane; so does one through the sheet at a grazing angle,
// with its ends within the distance given; across the sheet it meets it either way.
TEST(TriangleGrid, ASegmentLyingInATrianglesPlaneOnlyTouchesIt)
{
  const Cut::TriangleGrid grid(sheet());
  const Kernel::Segment_3 along_edge(Point3(-0.5, -0.5, 0), Point3(0.5, 0.5, 0));
  EXPECT_TRUE(grid.meets(along_edge));
  EXPECT_FALSE(grid.meets(along_edge, 1e-9));
  const Kernel::Segment_3 grazing(Point3(-0.5, -0.5, -1e-12), Point3(0.5, 0.5, 1e-12));
  EXPECT_FALSE(grid.meets(grazing, 1e-9));
  EXPECT_TRUE(grid.meets(grazing, 1e-13));
  const Kernel::Segment_3 across(Point3(-0.5, -0.5, -1e-6), Point3(0.5, 0.5, 1e-6));
  EXPECT_TRUE(grid.meets(across, 1e-9));
}

TEST(TriangleGrid, ASegmentWithoutLengthMeetsNothingEvenOnTheSurface)
{
  const Cut::TriangleGrid grid(sheet());
  EXPECT_FALSE(grid.meets(Kernel::Segment_3(Point3(0.1, 0.1, 0), Point3(0.1, 0.1, 0))));
  EXPECT_TRUE(grid.meets(Kernel::Segment_3(Point3(0.1, 0.1, -1), Point3(0.1, 0.1, 1))));
}

}  // namespace
