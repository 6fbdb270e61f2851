// Fairing a cut face: the border stays, the face spans it more tightly, and a face that would
// leave the solid stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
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

// On the saddle's rim, which lies on the unit cylinder about z.
bool on_saddle_rim(const Point3& p)
{
  return std::abs(std::hypot(p.x(), p.y()) - 1) < 1e-9;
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
    for (const Point3& p : t) EXPECT_TRUE(inside.holds(p) || on_saddle_rim(p));
  }
}

TEST(FairFaces, AFaceTheSolidDoesNotHoldStaysAsItWas)
{
  const Mesh away = cube(0.5, 0.9);
  const Cut::Inside inside(away);
  const Cut::Cap fan = saddle_fan();
  EXPECT_EQ(Cut::faired(fan, inside), fan);
}

// Drawn together, a face gets points of its own along its long edges first: a fan whose hub already
// lies at the middle of its rim has no other point to move, and would stay a cone.
TEST(FairFaces, AFanDrawnTogetherGetsPointsOfItsOwnAndSpansItsRimTighter)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  const Cut::Cap fan = saddle_fan();
  Cut::Cap film = fan;
  std::vector<Cut::Cap*> each{&film};
  Cut::fair_together(each, on_saddle_rim, inside);
  EXPECT_GT(film.size(), 2 * fan.size()) << "no points of its own inside";
  EXPECT_LT(area(film), 0.985 * area(fan));
  const std::set<std::pair<Point3, Point3>> edges = directed_edges(film);
  for (const Cut::CapTriangle& t : fan) {
    EXPECT_EQ(edges.count({t[0], t[1]}), 1u) << "a border edge was moved, split or turned";
  }
}

// The cores of two pieces over the seam between them are one face, held by each the other way
// round: drawn together, they stay one face, split alike.
TEST(FairFaces, AFaceHeldBothWaysStaysOneFace)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  Cut::Cap one = saddle_fan(), other = Cut::reversed(saddle_fan());
  std::vector<Cut::Cap*> each{&one, &other};
  Cut::fair_together(each, on_saddle_rim, inside);
  EXPECT_GT(one.size(), saddle_fan().size());
  const std::set<std::pair<Point3, Point3>> edges = directed_edges(one), back = directed_edges(other);
  ASSERT_EQ(edges.size(), back.size());
  for (const auto& [from, to] : edges) EXPECT_EQ(back.count({to, from}), 1u) << "split unlike its twin";
}

// Three walls meeting along a seam, as where three pieces meet: each a half plane at a third of a
// turn from the next, from the seam on the z axis out to x, y at a distance of 1, from z = -1 to 1.
// Their far sides, tops and bottoms lie on the surface; the rest is pushed along x by up to `bend`,
// most at the seam's middle.
const int WALL_ACROSS = 8, WALL_UP = 16;

Point3 wall_point(int wall, int across, int up, double bend)
{
  const double r = static_cast<double>(across) / WALL_ACROSS, z = -1 + 2.0 * up / WALL_UP;
  const double turn = 2 * M_PI * wall / 3;
  const double push = (1 - r) * bend * std::sin(M_PI * up / WALL_UP);
  return Point3(r * std::cos(turn) + push, r * std::sin(turn), z);
}

bool on_wall_border(const Point3& p)
{
  return std::abs(std::abs(p.z()) - 1) < 1e-12 || std::abs(std::hypot(p.x(), p.y()) - 1) < 1e-12;
}

std::vector<Cut::Cap> walls(double bend)
{
  std::vector<Cut::Cap> faces(3);
  for (int w = 0; w < 3; ++w) {
    const auto at = [&](int a, int b) { return wall_point(w, a, b, bend); };
    for (int a = 0; a < WALL_ACROSS; ++a) {
      for (int b = 0; b < WALL_UP; ++b) {
        faces[w].push_back({at(a, b), at(a + 1, b), at(a + 1, b + 1)});
        faces[w].push_back({at(a, b), at(a + 1, b + 1), at(a, b + 1)});
      }
    }
  }
  return faces;
}

// The farthest a point of the walls' seam lies from the z axis.
double seam_off_axis(const std::vector<Cut::Cap>& faces)
{
  double farthest = 0;
  for (const Cut::CapTriangle& t : faces[0]) {
    for (const Point3& p : t) {
      const bool shared = std::all_of(faces.begin() + 1, faces.end(), [&p](const Cut::Cap& other) {
        return std::any_of(other.begin(), other.end(),
                           [&p](const Cut::CapTriangle& u) { return std::find(u.begin(), u.end(), p) != u.end(); });
      });
      if (shared) farthest = std::max(farthest, std::hypot(p.x(), p.y()));
    }
  }
  return farthest;
}

TEST(FairFaces, ASeamWhereThreeFacesMeetSettlesWhereTheirPullsBalance)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  std::vector<Cut::Cap> faces = walls(0.4);
  const std::vector<Cut::Cap> bent = faces;
  std::vector<Cut::Cap*> each;
  for (Cut::Cap& face : faces) each.push_back(&face);
  Cut::fair_together(each, on_wall_border, inside);
  EXPECT_NEAR(seam_off_axis(bent), 0.4, 1e-9);
  EXPECT_LT(seam_off_axis(faces), 0.1) << "the seam stayed where it was pushed";
  double area_before = 0, area_after = 0;
  for (int w = 0; w < 3; ++w) {
    area_before += area(bent[w]);
    area_after += area(faces[w]);
    std::set<Point3> after;
    for (const Cut::CapTriangle& t : faces[w]) after.insert(t.begin(), t.end());
    for (const Cut::CapTriangle& t : bent[w]) {
      for (const Point3& p : t) {
        if (on_wall_border(p)) {
          EXPECT_EQ(after.count(p), 1u) << "a border point moved";
        }
      }
    }
  }
  // Flat, the walls span 6; pushed, more.
  EXPECT_GT(area_before, 6.1);
  EXPECT_NEAR(area_after, 6, 0.02);
}

// The same walls in a solid with a small hollow about the middle of the axis, which the pushed
// walls pass by but walls drawn back onto the axis would run through: they are drawn back only part
// of the way, and cross nothing.
TEST(FairFaces, FacesDrawnTogetherGoOnlyAsFarAsTheSolidHoldsThem)
{
  Mesh hollow = cube(3, 0);
  hollow.join(cube(0.1, 0));
  const Cut::Inside inside(hollow);
  std::vector<Cut::Cap> faces = walls(0.4);
  std::vector<Cut::Cap*> each;
  for (Cut::Cap& face : faces) each.push_back(&face);
  Cut::fair_together(each, on_wall_border, inside);
  const double seam = seam_off_axis(faces);
  EXPECT_LT(seam, 0.39) << "not drawn at all";
  EXPECT_GT(seam, 0.1) << "drawn through the hollow";
  std::vector<const Cut::Cap*> drawn;
  for (const Cut::Cap& face : faces) {
    drawn.push_back(&face);
    for (const Cut::CapTriangle& t : face) EXPECT_TRUE(inside.clear(Cut::shrunk(Kernel::Triangle_3(t[0], t[1], t[2]))));
  }
  EXPECT_FALSE(Cut::cross_each_other(drawn));
}

// A square grid over [-1, 1] x [-1, 1] at height 0, raised into a pyramid whose tip stands at
// height 1/2: 16928 triangles, more than a film is drawn every way.
Cut::Cap pyramid()
{
  const int cells = 92;
  const auto at = [](int i, int j) {
    const double x = 2.0 * i / cells - 1, y = 2.0 * j / cells - 1;
    return Point3(x, y, 0.5 * (1 - std::max(std::abs(x), std::abs(y))));
  };
  Cut::Cap face;
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      face.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      face.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return face;
}

bool on_square_rim(const Point3& p)
{
  return std::max(std::abs(p.x()), std::abs(p.y())) > 1 - 1e-9;
}

// The highest point of the face.
double top(const Cut::Cap& face)
{
  double top = -1;
  for (const Cut::CapTriangle& t : face) {
    for (const Point3& p : t) top = std::max(top, p.z());
  }
  return top;
}

// A film too large to be drawn every way is still drawn: flat where nothing is in the way; only
// part of the way where a hollow of the solid, or a face that stays, lies across the middle of the
// flat square. Its rim stays, and it crosses neither the surface nor that face.
TEST(FairFaces, AFilmTooLargeToBeDrawnEveryWayIsStillDrawnButNeverThrough)
{
  const Cut::Cap made = pyramid();
  ASSERT_GT(made.size(), 16384u);
  // Upright through the middle, from below the flat square to above it.
  const Cut::Cap post{{Point3(-0.1, 0, -0.1), Point3(0.1, 0, -0.1), Point3(0, 0, 0.1)}};
  const auto held = [&post](const Point3& p) {
    return on_square_rim(p) || std::find(post[0].begin(), post[0].end(), p) != post[0].end();
  };
  const Mesh block = cube(3, 0);
  Mesh hollow = cube(3, 0);
  hollow.join(cube(0.1, 0));
  const struct {
    const char* name;
    const Mesh& solid;
    bool with_post;
  } cases[] = {{"nothing in the way", block, false},
               {"a hollow in the middle", hollow, false},
               {"a face across the middle", block, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Cut::Inside inside(c.solid);
    Cut::Cap film = made, across = post;
    std::vector<Cut::Cap*> each{&film};
    if (c.with_post) each.push_back(&across);
    Cut::fair_together(each, held, inside);
    ASSERT_EQ(film.size(), made.size());
    if (&c.solid == &block && !c.with_post) {
      EXPECT_LT(top(film), 0.1) << "not drawn flat";
    } else {
      EXPECT_GT(top(film), 0.1) << "drawn through";
      EXPECT_LT(top(film), 0.49) << "not drawn at all";
    }
    std::set<Point3> after;
    for (const Cut::CapTriangle& t : film) after.insert(t.begin(), t.end());
    for (const Cut::CapTriangle& t : made) {
      for (const Point3& p : t) {
        if (on_square_rim(p)) {
          ASSERT_EQ(after.count(p), 1u) << "a rim point moved";
        }
      }
    }
    const auto through = std::count_if(film.begin(), film.end(), [&inside](const Cut::CapTriangle& t) {
      return !inside.clear(Cut::shrunk(Kernel::Triangle_3(t[0], t[1], t[2])));
    });
    EXPECT_EQ(through, 0) << "triangles cross the surface";
    EXPECT_EQ(across, post);
    EXPECT_FALSE(Cut::cross_each_other(std::vector<const Cut::Cap*>(each.begin(), each.end())));
  }
}

// A cone over the unit circle at height `rim`, its hub at `hub` on the z axis.
Cut::Cap cone(double rim, double hub)
{
  Cut::Cap fan;
  const auto at = [rim](int k) {
    const double t = 2 * M_PI * (k % BORDER_POINTS) / BORDER_POINTS;
    return Point3(std::cos(t), std::sin(t), rim);
  };
  for (int k = 0; k < BORDER_POINTS; ++k) fan.push_back({at(k), at(k + 1), Point3(0, 0, hub)});
  return fan;
}

// The pairs of faces, lower first, of which a triangle of one, shrunk a little, meets one of the
// other or, for a face paired with itself, another of its own: tested with exact predicates, as
// pieces of a triangle split in its plane would not be by rounding.
std::set<std::pair<std::size_t, std::size_t>> crossing_pairs(const std::vector<Cut::Cap>& faces)
{
  std::vector<std::pair<CGAL::Epick::Triangle_3, std::size_t>> all;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (const Cut::CapTriangle& t : faces[f]) {
      const Kernel::Triangle_3 in = Cut::shrunk(Kernel::Triangle_3(t[0], t[1], t[2]));
      const auto exact = [&in](int k) { return CGAL::Epick::Point_3(in[k].x(), in[k].y(), in[k].z()); };
      all.emplace_back(CGAL::Epick::Triangle_3(exact(0), exact(1), exact(2)), f);
    }
  }
  std::set<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (CGAL::do_intersect(all[i].first, all[j].first)) pairs.insert(std::minmax(all[i].second, all[j].second));
    }
  }
  return pairs;
}

// A film whose other faces already go wrong, as faces made one by one may where many meet, or
// would as they are drawn: the saddle among them is still drawn tight, no two faces cross that did
// not before, and faces that cannot be drawn without stay as they were. But where the film can be
// drawn crossing fewer pairs than that, it is: the cone that crosses a face, drawn as it was made
// (with no points along its spokes), flattens onto its hub past the spike and parts from the face,
// though the saddle, made so too, then has no point to bend at.
TEST(FairFaces, AFaceIsDrawnTightThoughOthersOfItsFilmGoWrong)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  Cut::Cap reaching_out = saddle_fan();
  for (Cut::CapTriangle& t : reaching_out) {
    for (Point3& p : t) p = p + Vector3(2.5, 0, 0);
  }
  const Cut::Cap spike{{Point3(0, 0, 0.9), Point3(0.05, 0, 1.5), Point3(0, 0, 2)}};
  // Each with the points of it that move (the rest stay), and whether it may be drawn, must stay as
  // it is, or parts a crossing: the film is then drawn crossing the spike and the face it crossed
  // alone.
  enum { may_draw, stays, parts };
  const std::vector<std::tuple<std::string, std::vector<Cut::Cap>, Point3, int>> others{
      {"two triangles crossing",
       {{{Point3(2, -0.5, -0.5), Point3(2, 0.5, -0.5), Point3(2, 0, 0.5)}},
        {{Point3(1.6, 0, 0), Point3(2.4, 0, -0.2), Point3(2.4, 0, 0.2)}}},
       Point3(9, 9, 9),
       stays},
      {"a face reaching out of the solid", {reaching_out}, Point3(2.5, 0, 0), may_draw},
      // The cone's hub, drawn down onto its rim, runs into the spike that stands inside it.
      {"a cone drawn into a spike", {cone(1.2, 2.2), spike}, Point3(0, 0, 2.2), stays},
      // The same, but the cone and the spike each cross a small face already.
      {"a cone crossing a face drawn into a spike crossing another",
       {cone(1.2, 2.2),
        spike,
        {{Point3(0.4, 0.05, 1.65), Point3(0.6, 0.05, 1.65), Point3(0.5, 0.05, 1.8)}},
        {{Point3(0.01, -0.1, 1), Point3(0.01, 0.1, 1), Point3(0.01, 0, 1.15)}}},
       Point3(0, 0, 2.2),
       parts}};
  for (const auto& [what, companions, moving, expected] : others) {
    std::set<Point3> corners;
    for (const Cut::Cap& face : companions) {
      for (const Cut::CapTriangle& t : face) corners.insert(t.begin(), t.end());
    }
    corners.erase(moving);
    const auto held = [&corners = corners](const Point3& p) { return on_saddle_rim(p) || corners.count(p) > 0; };
    std::vector<Cut::Cap> faces{saddle_fan()};
    faces.insert(faces.end(), companions.begin(), companions.end());
    const auto crossing_before = crossing_pairs(faces);
    std::vector<Cut::Cap*> each;
    for (Cut::Cap& face : faces) each.push_back(&face);
    Cut::fair_together(each, held, inside);
    const Cut::Cap& saddle = faces.front();
    if (expected == parts) {
      EXPECT_EQ(crossing_pairs(faces), (std::set<std::pair<std::size_t, std::size_t>>{{2, 4}})) << what;
      EXPECT_LE(area(saddle), area(saddle_fan()) + 1e-9) << what << ": the saddle was drawn looser";
    } else {
      EXPECT_LT(area(saddle), 0.985 * area(saddle_fan())) << what << ": the saddle was not drawn";
    }
    for (const Cut::CapTriangle& t : saddle) {
      EXPECT_TRUE(inside.clear(Cut::shrunk(Kernel::Triangle_3(t[0], t[1], t[2])))) << what;
    }
    for (const auto& [a, b] : crossing_pairs(faces)) {
      EXPECT_EQ(crossing_before.count({a, b}), 1u) << what << ": faces " << a << " and " << b << " cross anew";
    }
    for (std::size_t f = 1; expected == stays && f < faces.size(); ++f) {
      EXPECT_NEAR(area(faces[f]), area(companions[f - 1]), 1e-12) << what << ": face " << f << " was drawn";
    }
  }
}

// A cone whose hub, drawn down onto its rim, parts it from two small faces that it crosses as it
// was made, but runs into a spike standing inside it, whichever share of the way it goes: drawn,
// one pair crosses in place of two, and the cone is drawn.
TEST(FairFaces, AFilmIsDrawnWhereItCrossesLessThoughItCrossesAnew)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  const Cut::Cap spike{{Point3(0.1, 0.01, 0.9), Point3(0.15, 0.01, 1.5), Point3(0.1, 0.01, 2)}};
  // Standing across the cone's side halfway out, where it runs at height 1.7.
  const auto across_the_side = [](double x) {
    return Cut::Cap{{Point3(x, -0.05, 1.6), Point3(x, 0.05, 1.6), Point3(x, 0, 1.8)}};
  };
  std::vector<Cut::Cap> faces{cone(1.2, 2.2), spike, across_the_side(0.5), across_the_side(-0.5)};
  const auto crossing_before = crossing_pairs(faces);
  ASSERT_EQ(crossing_before.size(), 2u);
  const auto held = [](const Point3& p) { return p != Point3(0, 0, 2.2); };
  std::vector<Cut::Cap*> each;
  for (Cut::Cap& face : faces) each.push_back(&face);
  Cut::fair_together(each, held, inside);
  EXPECT_LT(area(faces[0]), 0.9 * area(cone(1.2, 2.2))) << "the cone was not drawn";
  EXPECT_EQ(crossing_pairs(faces), (std::set<std::pair<std::size_t, std::size_t>>{{0, 1}}));
}

// Two cones over the unit circle, one above and one below, each drawn flat onto its rim. The upper
// one crosses a small face as it is made, and parts from it only drawn most of the way; the lower
// one, drawn the whole way, runs through a hollow in the solid lying in its rim's plane. Drawn the
// whole way only the lower cone is wrong, and held as it is, the upper cone is drawn clear.
TEST(FairFaces, AFaceThatWouldLeaveTheSolidIsHeldWhileTheOthersPartTheirCrossings)
{
  Mesh hollow = cube(0.1, 0);
  for (Mesh::Vertex_index v : hollow.vertices()) hollow.point(v) = hollow.point(v) + Vector3(0, 0, -1.2);
  Mesh solid = cube(3, 0);
  solid.join(hollow);
  const Cut::Inside inside(solid);
  // Upright across the upper cone's side halfway out, where it runs at height 1.7, down to 1.3:
  // above the flat disk, but within reach of the cone drawn three quarters of the way.
  const Cut::Cap across{{Point3(0.5, -0.05, 1.3), Point3(0.5, 0.05, 1.3), Point3(0.5, 0, 1.75)}};
  std::vector<Cut::Cap> faces{cone(1.2, 2.2), across, cone(-1.2, -2.2)};
  ASSERT_EQ(crossing_pairs(faces), (std::set<std::pair<std::size_t, std::size_t>>{{0, 1}}));
  const std::set<Point3> hubs{Point3(0, 0, 2.2), Point3(0, 0, -2.2)};
  const auto held = [&hubs](const Point3& p) { return hubs.count(p) == 0; };
  std::vector<Cut::Cap*> each;
  for (Cut::Cap& face : faces) each.push_back(&face);
  Cut::fair_together(each, held, inside);
  EXPECT_LT(area(faces[0]), 0.9 * area(cone(1.2, 2.2))) << "the upper cone was not drawn";
  EXPECT_TRUE(crossing_pairs(faces).empty()) << "the upper cone still crosses the small face";
  EXPECT_NEAR(area(faces[2]), area(cone(-1.2, -2.2)), 1e-9) << "the lower cone was drawn";
  for (const Cut::CapTriangle& t : faces[2]) {
    EXPECT_TRUE(inside.clear(Cut::shrunk(Kernel::Triangle_3(t[0], t[1], t[2])))) << "the lower cone left the solid";
  }
}

// A small cone beside the saddle, over a circle of radius 0.03 at height 1.2 about (2, 0), its hub
// 0.06 above, and a sliver standing in it whose tip the cone, drawn flat, passes only in the last
// fifth of the way. Drawn three quarters of the way, nothing is wrong; drawn the whole way with the
// small cone held as it was made, nothing is either, and the film, the saddle drawn tight though
// the small cone is not drawn at all, has less area: that way is taken. (The saddle is drawn at
// least as tight as alone, where its border's step is longer and it is split less finely.)
TEST(FairFaces, AFilmCleanOnlyShortOfTheWholeWayIsDrawnTheWholeWayWithTheFaceThatWentWrongHeld)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  const auto rim = [](int k) {
    const double t = 2 * M_PI * (k % BORDER_POINTS) / BORDER_POINTS;
    return Point3(2 + 0.03 * std::cos(t), 0.03 * std::sin(t), 1.2);
  };
  const Point3 hub(2, 0, 1.26);
  Cut::Cap small_cone;
  for (int k = 0; k < BORDER_POINTS; ++k) small_cone.push_back({rim(k), rim(k + 1), hub});
  // Between two of the cone's spokes, which its triangles, shrunk, would miss.
  const Cut::Cap sliver{{Point3(2.006, 0.0009, 1.17), Point3(2.012, 0.0009, 1.17), Point3(2.006, 0.0009, 1.209)}};
  std::vector<Cut::Cap> faces{saddle_fan(), small_cone, sliver};
  ASSERT_TRUE(crossing_pairs(faces).empty());
  const auto held = [&hub](const Point3& p) { return p != hub && p != Point3(0, 0, 0); };
  std::vector<Cut::Cap*> each;
  for (Cut::Cap& face : faces) each.push_back(&face);
  Cut::fair_together(each, held, inside);
  EXPECT_TRUE(crossing_pairs(faces).empty());
  EXPECT_NEAR(area(faces[1]), area(small_cone), 1e-12) << "the small cone was drawn";
  Cut::Cap alone = saddle_fan();
  std::vector<Cut::Cap*> just{&alone};
  Cut::fair_together(just, on_saddle_rim, inside);
  EXPECT_LT(area(faces[0]), area(alone) * 1.001) << "the saddle was drawn short of the whole way";
}

// The saddle's rim fanned from a point far above its middle: a shared cut face as a fan to a far
// hub leaves it, a tent over its border.
Cut::Cap tent_over_saddle()
{
  Cut::Cap fan = saddle_fan();
  for (Cut::CapTriangle& t : fan) t[2] = Point3(0, 0, 1.5);
  return fan;
}

// The face's triangles, each turned to start at its least corner.
std::set<Cut::CapTriangle> triangles_of(const Cut::Cap& face)
{
  std::set<Cut::CapTriangle> triangles;
  for (const Cut::CapTriangle& t : face) triangles.insert(Cut::least_first(t));
  return triangles;
}

// Two pieces' caps share a tent, each the other way round: it is drawn tight in both alike, to
// about the saddle's area, and its border stays.
TEST(FairFaces, AFaceTwoPiecesShareFannedToAFarPointIsDrawnTightInBothOnItsBorder)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  const Cut::Cap tent = tent_over_saddle();
  std::vector<Cut::Cap> caps{tent, Cut::reversed(tent)};
  Cut::settle_shared_faces(caps, inside);
  EXPECT_LT(area(caps[0]), 0.7 * area(tent));
  EXPECT_LT(area(caps[0]), 1.02 * area(saddle_fan())) << "drawn short of a soap film";
  const std::set<std::pair<Point3, Point3>> edges = directed_edges(caps[0]);
  for (const Cut::CapTriangle& t : tent) {
    EXPECT_EQ(edges.count({t[0], t[1]}), 1u) << "a border edge was moved, split or turned";
  }
  EXPECT_EQ(triangles_of(caps[0]).size(), caps[0].size()) << "a triangle twice";
  EXPECT_EQ(caps[1].size(), caps[0].size());
  EXPECT_EQ(triangles_of(caps[1]), triangles_of(Cut::reversed(caps[0]))) << "the pieces no longer share it";
  for (const Cut::CapTriangle& t : caps[0]) {
    for (const Point3& p : t) EXPECT_TRUE(inside.holds(p) || on_saddle_rim(p));
  }
}

// A cap stands up through the saddle near its middle, below the tent's top: drawn tight any part
// of the way, the tent would cross it, so both pieces keep it as it was, whether the cap is a third
// piece's or one of the two pieces' own. A face that only one piece holds is no shared face and is
// never drawn.
TEST(FairFaces, ASharedFaceThatWouldCrossAnotherCapAndAFaceOnePieceHoldsStayAsTheyWere)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  const Cut::Cap tent = tent_over_saddle();
  const Cut::CapTriangle standing{Point3(0.05, -0.1, -0.1), Point3(0.05, 0.1, -0.1), Point3(0.05, 0, 1.3)};
  Cut::Cap tent_and_standing = tent;
  tent_and_standing.push_back(standing);
  // A cap across the tent's top, which the tent crosses and the saddle would not: crossing it
  // already, the tent still may not cross another.
  const Cut::CapTriangle across_top{Point3(-0.3, -0.3, 1.4), Point3(0.3, -0.3, 1.4), Point3(0, 0.4, 1.4)};
  const std::vector<std::pair<std::string, std::vector<Cut::Cap>>> cases{
      {"a third piece's", {tent, Cut::reversed(tent), {standing}}},
      {"one of the two pieces' own", {tent_and_standing, Cut::reversed(tent)}},
      {"a third piece's, with one the tent crosses", {tent, Cut::reversed(tent), {standing, across_top}}},
  };
  for (const auto& [whose, made] : cases) {
    std::vector<Cut::Cap> caps = made;
    Cut::settle_shared_faces(caps, inside);
    EXPECT_EQ(caps, made) << "with the standing cap " << whose;
  }
  std::vector<Cut::Cap> alone{tent, {}};
  Cut::settle_shared_faces(alone, inside);
  EXPECT_EQ(alone[0], tent);
}

// A cap standing through both the tent and the saddle beneath it, far from their middle: drawn
// tight, the face crosses only what it crossed, and is taken.
TEST(FairFaces, ASharedFaceDrawnTightMayGoOnCrossingWhatItCrossed)
{
  const Mesh box = cube(3, 0);
  const Cut::Inside inside(box);
  const Cut::Cap tent = tent_over_saddle();
  const Cut::Cap through{{Point3(0.5, -0.2, -1), Point3(0.5, 0.2, -1), Point3(0.5, 0, 2.5)}};
  std::vector<Cut::Cap> caps{tent, Cut::reversed(tent), through};
  Cut::settle_shared_faces(caps, inside);
  EXPECT_LT(area(caps[0]), 0.7 * area(tent));
  EXPECT_EQ(caps[2], through);
}

// A triangle split into four at its edges' middles, as a film is refined, one face per part: the
// parts lie in one plane and only touch, though the middles are rounded off it; a triangle standing
// through the middle part crosses it.
TEST(FairFaces, PartsOfATriangleSplitInItsPlaneDoNotCross)
{
  // Corners for which, rounded, the parts' triangles look as if they crossed one another.
  const Point3 a(-0.33832150334318212, 0.73760291220584429, 0.055529582546969269);
  const Point3 b(0.34463453585661274, 0.34866085232511934, -0.21411538106345518);
  const Point3 c(0.85905637985659955, -0.30805411971482199, 0.38806316112614869);
  const Point3 ab = CGAL::midpoint(a, b), bc = CGAL::midpoint(b, c), ca = CGAL::midpoint(c, a);
  const std::vector<Cut::Cap> parts{{{a, ab, ca}}, {{ab, b, bc}}, {{ca, bc, c}}, {{ab, bc, ca}}};
  std::vector<const Cut::Cap*> each;
  for (const Cut::Cap& part : parts) each.push_back(&part);
  EXPECT_EQ(Cut::crossing_count(each), 0u);
  const Cut::Cap all{parts[0][0], parts[1][0], parts[2][0], parts[3][0]};
  EXPECT_EQ(Cut::crossing_count({&all}), 0u) << "one face of the four parts folds over itself";
  const Point3 middle = CGAL::centroid(ab, bc, ca);
  const Vector3 up = CGAL::cross_product(b - a, c - a);
  const Cut::Cap standing{{middle - up, middle + up, middle + (c - ab) * 0.1}};
  each.push_back(&standing);
  EXPECT_EQ(Cut::crossing_count(each), 2u) << "a triangle standing through the middle part";
}

// Two faces of one triangle each, meeting at a corner: a triangle through the other just beside
// their common corner is missed by the count that lets such hairs pass, and found by the strict
// one; triangles apart that cross are found by both, and triangles that only touch at their corner
// or along their edge by neither.
TEST(FairFaces, TheStrictCountFindsAFacePokingThroughAnotherBesideTheirCommonCorner)
{
  const Point3 corner(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
  const Cut::Cap flat{{corner, x, y}};
  struct Case {
    std::string what;
    Cut::Cap other;
    std::size_t crossing, meeting;
  };
  const std::vector<Case> cases{
      {"poking through beside the corner",
       {{corner, Point3(0.3 + 1e-5, 0.3 + 2e-5, -1), Point3(-0.3 + 1e-5, -0.3 + 2e-5, 1)}},
       0,
       2},
      {"crossing apart from it", {{Point3(0.2, 0.2, -1), Point3(0.3, 0.2, 1), Point3(0.2, 0.3, 1)}}, 2, 2},
      {"touching at the corner only", {{corner, Point3(-1, 0, 1), Point3(0, -1, 1)}}, 0, 0},
      {"along an edge, at an angle", {{x, corner, Point3(0.5, 0, 1)}}, 0, 0},
  };
  for (const Case& c : cases) {
    const Cut::Crossings found = Cut::crossings_of({&flat, &c.other});
    EXPECT_EQ(found.crossing, c.crossing) << c.what;
    EXPECT_EQ(found.meeting, c.meeting) << c.what;
  }
}

}  // namespace
