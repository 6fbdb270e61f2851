// Untangling cut faces: a face that crosses its piece's others, or itself, is spanned afresh across
// its own border, in both pieces that share it, and nothing else changes.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/boost/graph/generators.h>

#include "cut/cap_faces.h"
#include "cut/fair_faces.h"
#include "cut/untangle.h"

namespace {

const int RIM_POINTS = 24;

// A cube of the given half side about the origin, in triangles: the solid the faces lie in.
Mesh cube(double half)
{
  Mesh mesh;
  CGAL::make_hexahedron(Point3(-half, -half, -half), Point3(half, -half, -half), Point3(half, half, -half),
                        Point3(-half, half, -half), Point3(-half, half, half), Point3(-half, -half, half),
                        Point3(half, -half, half), Point3(half, half, half), mesh);
  CGAL::Polygon_mesh_processing::triangulate_faces(mesh);
  return mesh;
}

// The circle of the given radius about the z axis at height z, fanned from the hub.
Cut::Cap fan_over_circle(double radius, double z, const Point3& hub)
{
  const auto rim = [&](int k) {
    const double t = 2 * M_PI * (k % RIM_POINTS) / RIM_POINTS;
    return Point3(radius * std::cos(t), radius * std::sin(t), z);
  };
  Cut::Cap fan;
  for (int k = 0; k < RIM_POINTS; ++k) fan.push_back({rim(k), rim(k + 1), hub});
  return fan;
}

// The unit circle fanned from a point beside it in its plane: the fan's triangles lie over one
// another, a face folded back onto itself.
Cut::Cap folded()
{
  return fan_over_circle(1, 0, Point3(1.6, 0, 0));
}

// The unit circle fanned from a point above its middle: a cone, whose triangles only touch.
Cut::Cap cone()
{
  return fan_over_circle(1, 0, Point3(0, 0, 1));
}

// A flat disc across the cone halfway up, wider than the cone is there: it crosses the cone.
Cut::Cap disc_through_cone()
{
  return fan_over_circle(0.8, 0.5, Point3(0, 0, 0.5));
}

std::set<Cut::CapTriangle> triangles_of(const Cut::Cap& face)
{
  std::set<Cut::CapTriangle> triangles;
  for (const Cut::CapTriangle& t : face) triangles.insert(Cut::least_first(t));
  return triangles;
}

bool crosses_itself(const Cut::Cap& caps)
{
  return Cut::cross_each_other({&caps});
}

// The face's border edges, each as the face runs it.
std::set<std::pair<Point3, Point3>> border_of(const Cut::Cap& face)
{
  std::set<std::pair<Point3, Point3>> edges, border;
  for (const Cut::CapTriangle& t : face) {
    for (int k = 0; k < 3; ++k) edges.insert({t[k], t[(k + 1) % 3]});
  }
  for (const auto& [a, b] : edges) {
    if (edges.count({b, a}) == 0) border.insert({a, b});
  }
  return border;
}

// A piece crossing itself, by a face it shares with a neighbour or holds alone, with a face of its
// own folded back or two of its faces crossing: afterwards no piece crosses itself, the neighbours
// still share each face wound the other way, and every face keeps its border.
TEST(Untangle, AFaceThatCrossesItsPieceIsSpannedAfreshOnItsBorderInBothPieces)
{
  const Mesh box = cube(3);
  const Cut::Inside inside(box);
  struct Case {
    std::string what;
    std::vector<Cut::Cap> caps;
    std::vector<std::pair<std::size_t, std::size_t>> shared;  // piece 0's faces, by neighbour
  };
  Cut::Cap cone_and_disc = cone();
  const Cut::Cap disc = disc_through_cone();
  cone_and_disc.insert(cone_and_disc.end(), disc.begin(), disc.end());
  const std::vector<Case> cases{
      {"a shared face folded back", {folded(), Cut::reversed(folded())}, {{0, 1}}},
      {"a face one piece holds alone, folded back", {folded(), {}}, {}},
      {"two faces of a piece through each other",
       {cone_and_disc, Cut::reversed(cone()), Cut::reversed(disc)},
       {{0, 1}, {0, 2}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(crosses_itself(c.caps[0])) << c.what << ": the fixture does not cross";
    std::vector<Cut::Cap> caps = c.caps;
    std::set<std::size_t> every;
    for (std::size_t piece = 0; piece < caps.size(); ++piece) every.insert(piece);
    Cut::untangle(caps, every, inside);
    for (std::size_t piece = 0; piece < caps.size(); ++piece) {
      EXPECT_FALSE(crosses_itself(caps[piece])) << c.what << ": piece " << piece;
      EXPECT_EQ(border_of(caps[piece]), border_of(c.caps[piece])) << c.what << ": piece " << piece;
    }
    for (const auto& [piece, neighbour] : c.shared) {
      for (const Cut::CapTriangle& t : Cut::reversed(caps[neighbour])) {
        EXPECT_EQ(triangles_of(caps[piece]).count(Cut::least_first(t)), 1u)
            << c.what << ": piece " << neighbour << " holds a triangle piece " << piece << " does not";
      }
    }
  }
}

// Pieces that do not cross themselves, one that does but is not among those looked at, and one
// whose crossing face would, spanned afresh, cross a face of the piece across it (a triangle
// standing through the cone's rim beneath the cone, which every flat span meets), keep their caps
// as they were.
TEST(Untangle, PiecesThatDoNotCrossAreNotLookedAtOrWouldCrossTheirNeighbourStayAsTheyWere)
{
  const Mesh box = cube(3);
  const Cut::Inside inside(box);
  Cut::Cap cone_and_disc = cone();
  const Cut::Cap disc = disc_through_cone();
  cone_and_disc.insert(cone_and_disc.end(), disc.begin(), disc.end());
  const Cut::Cap beneath_cone{{Point3(0.45, 0.01, -0.2), Point3(0.55, 0.01, -0.2), Point3(0.5, 0.11, 0.2)}};
  Cut::Cap across_cone = Cut::reversed(cone());
  across_cone.insert(across_cone.end(), beneath_cone.begin(), beneath_cone.end());
  struct Case {
    std::string what;
    std::vector<Cut::Cap> caps;
    std::set<std::size_t> looked_at;
  };
  const std::vector<Case> cases{
      {"a cone, and a folded face not looked at", {cone(), Cut::reversed(cone()), folded()}, {0, 1}},
      {"a cone whose spans would cross the piece across it",
       {cone_and_disc, across_cone, Cut::reversed(disc), Cut::reversed(beneath_cone)},
       {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<Cut::Cap> caps = c.caps;
    Cut::untangle(caps, c.looked_at, inside);
    EXPECT_EQ(caps, c.caps) << c.what;
  }
  ASSERT_TRUE(crosses_itself(cases[1].caps[0])) << "the fixture does not cross";
  EXPECT_FALSE(crosses_itself(cases[1].caps[1])) << "the fixture crosses across the cone already";
}

}  // namespace
