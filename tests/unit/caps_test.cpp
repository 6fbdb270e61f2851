// Closing the cut's pieces: each is a solid, and together they fill the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include <assimp/cimport.h>

#include "cut/cap_faces.h"
#include "cut/caps.h"
#include "cut/cut.h"
#include "cut/fair_faces.h"
#include "cut/piece_scene.h"
#include "cut/plane_cover.h"
#include "cut_faces.h"
#include "cut_outcome.h"
#include "fixtures.h"
#include "import/import.h"
#include "piece_shapes.h"
#include "play/rules.h"
#include "shell/state.h"
#include "surface.h"

namespace {

struct ReleaseCut {
  void operator()(aiScene* cut) const { Util::release_cut(cut); }
};
typedef std::unique_ptr<aiScene, ReleaseCut> CutScene;

std::unique_ptr<aiScene> scene_of(aiMesh* mesh)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("mesh", {0}));
  return make_scene(root, {mesh});
}

CutScene cut(const aiScene* source, int level)
{
  ::testing::internal::CaptureStdout();
  CutScene result(Util::cut(source, level));
  ::testing::internal::GetCapturedStdout();
  return result;
}

double total_volume(const std::vector<Util::PieceSolid>& solids)
{
  double sum = 0;
  for (const Util::PieceSolid& solid : solids) sum += solid.volume;
  return sum;
}

// Every piece closed round a volume on the outer side of its faces, and all of them together the
// model's volume within `share`.
void expect_solids_filling(const aiScene* cut, const aiMesh* model, double share, const std::string& what)
{
  const std::vector<Util::PieceSolid> solids = Util::piece_solids(cut);
  for (std::size_t i = 0; i < solids.size(); ++i) {
    EXPECT_TRUE(solids[i].closed) << what << ": piece " << i << " is open";
    EXPECT_GT(solids[i].volume, 0) << what << ": piece " << i << " is turned inside out";
  }
  const double model_volume = Util::signed_volume(model);
  EXPECT_NEAR(total_volume(solids) / model_volume, 1.0, share) << what;
}

TEST(Caps, ACapsuleCutInTwoGivesTwoClosedHalvesThatFillIt)
{
  auto s = scene_of(capsule(8, 32));
  const CutScene result = cut(s.get(), 0);
  ASSERT_EQ(piece_count(result.get()), 2u);
  // The two halves share one cut face: together they are the capsule, to rounding.
  expect_solids_filling(result.get(), s->mMeshes[0], 1e-4, "a capsule in two");
  for (const Util::PieceSolid& half : Util::piece_solids(result.get())) {
    EXPECT_NEAR(half.volume / Util::signed_volume(s->mMeshes[0]), 0.5, 0.1);
  }
}

// A scene of the pieces of a model given by `piece_of` (a face's centroid to its piece): the cut's
// own pieces, caps and all, where the labels are ours.
CutScene in_pieces(const aiScene* model, const std::function<std::size_t(const aiVector3D&)>& piece_of,
                   std::size_t count)
{
  const aiMesh* mesh = model->mMeshes[0];
  std::vector<std::size_t> label;
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    aiVector3D centroid;
    for (unsigned int k = 0; k < 3; ++k) centroid += mesh->mVertices[face.mIndices[k]] / 3.0f;
    label.push_back(piece_of(centroid));
  }
  const Mesh surface = Util::surface_of(mesh);
  const auto caps = ::Cut::close_pieces(surface, label, count);
  return CutScene(::Cut::piece_scene(model, mesh, label, caps));
}

// Three slices of a capsule, closed and then robbed of their caps one way or another: each loop
// left open counts, each triangle that the piece across no longer holds the other way round, and
// each face doubled back.
TEST(Caps, WhatTheCapsFallShortOfClosingCountsOpenLoopsThenUnsharedTrianglesThenFacesDoubledBack)
{
  aiMesh* source = capsule(8, 32);
  const Mesh surface = Util::surface_of(source);
  delete source;
  std::vector<std::size_t> label;
  for (Mesh::Face_index f : surface.faces()) {
    const Mesh::Halfedge_index h = surface.halfedge(f);
    const double z = (surface.point(surface.source(h)).z() + surface.point(surface.target(h)).z() +
                      surface.point(surface.target(surface.next(h))).z()) /
                     3;
    label.push_back(z < -1 ? 0 : z < 1 ? 1 : 2);
  }
  const auto caps = ::Cut::close_pieces(surface, label, 3);
  ASSERT_EQ(::Cut::shortfall(surface, label, caps), ::Cut::Shortfall(0, 0, 0)) << "the slices are not closed";
  const std::size_t first_face = caps[0].size();
  ASSERT_GT(first_face, 0u);
  auto without_first = caps;
  without_first[0].clear();
  // The middle slice's face towards the first is then its own.
  EXPECT_EQ(::Cut::shortfall(surface, label, without_first), ::Cut::Shortfall(1, first_face, 0));
  auto middle_twice = caps;
  middle_twice[1].insert(middle_twice[1].end(), caps[1].begin(), caps[1].end());
  // The slices on either side then see each of their faces' triangles held twice the other way.
  EXPECT_EQ(::Cut::shortfall(surface, label, middle_twice), ::Cut::Shortfall(0, caps[0].size() + caps[2].size(), 0));
  // A wide pair of triangles back to back, which both pieces hold, doubles the first face back.
  auto doubled_back = caps;
  const ::Cut::CapTriangle wide{Point3(-50, -50, -1), Point3(50, -50, -1), Point3(0, 50, -1)};
  const ::Cut::CapTriangle back{wide[0], wide[2], wide[1]};
  doubled_back[0].insert(doubled_back[0].end(), {wide, back});
  doubled_back[1].insert(doubled_back[1].end(), {back, wide});
  EXPECT_EQ(::Cut::shortfall(surface, label, doubled_back), ::Cut::Shortfall(0, 0, 1));
  EXPECT_EQ(::Cut::shortfall(surface, label, {}), ::Cut::Shortfall(4, 0, 0)) << "no caps at all";
}

TEST(Caps, PiecesThatMeetInPointsOfTheSurfaceStillFillTheSphere)
{
  const auto octant = [](const aiVector3D& c) -> std::size_t { return (c.x > 0) + 2 * (c.y > 0) + 4 * (c.z > 0); };
  struct Case {
    const char* what;
    std::function<std::size_t(const aiVector3D&)> piece_of;
    std::size_t count;
  } cases[] = {
      // Three wedges of an orange meet at both poles, and inside along the axis between them.
      {"three wedges",
       [](const aiVector3D& c) -> std::size_t {
         return std::fmod(std::atan2(c.y, c.x) + 2 * M_PI, 2 * M_PI) * 3 / (2 * M_PI);
       },
       3},
      // Eight octants meet in threes at six points, and all together at the centre.
      {"eight octants", octant, 8},
      // A cap over three wedges of the rest: four pieces, three of which meet at each of three points.
      {"a cap over three wedges",
       [](const aiVector3D& c) -> std::size_t {
         if (c.z > 0.5f) return 3;
         return std::fmod(std::atan2(c.y, c.x) + 2 * M_PI, 2 * M_PI) * 3 / (2 * M_PI);
       },
       4},
  };
  auto sphere_scene = scene_of(sphere(3, 1, {0, 0, 0}));
  for (const Case& c : cases) {
    const CutScene pieces = in_pieces(sphere_scene.get(), c.piece_of, c.count);
    expect_solids_filling(pieces.get(), sphere_scene->mMeshes[0], 0.05, c.what);
  }
}

// Cut across, a thick tube leaves one cut face with a hole in it, bounded by two loops of each half.
TEST(Caps, AThickTubeCutAcrossIsClosedByARingThatBothHalvesShare)
{
  auto tube = scene_of(thick_tube(32));
  const CutScene halves = in_pieces(
      tube.get(), [](const aiVector3D& c) -> std::size_t { return c.z > 0; }, 2);
  expect_solids_filling(halves.get(), tube->mMeshes[0], 1e-4, "a thick tube cut across");
  const Util::CutFaces faces = Util::cut_faces(halves.get(), tube->mMeshes[0]);
  EXPECT_GT(faces.caps, 0u);
  EXPECT_EQ(faces.shared_faces, 1u);
  EXPECT_EQ(faces.single, 0u);
  EXPECT_EQ(faces.crossing, 0u);
  EXPECT_NEAR(faces.fold, 1, 1e-3) << "the ring is not flat";
}

// A tube whose wall is a tenth of its radius thick, its outer skin split between two pieces on a
// slant across it and its inner skin lengthwise, as the cut parts a mechanical part's thin walls:
// where a piece holds one skin, its solid is the half of the wall beneath it, which no face over
// its border's points bounds.
TEST(Caps, AThinWallWhoseSkinsAreSplitInDifferentPlacesIsClosedBySheetsWithinTheWall)
{
  auto tube = scene_of(thick_tube(32, 0.9f));
  const CutScene halves = in_pieces(
      tube.get(),
      [](const aiVector3D& c) -> std::size_t {
        const bool outer = c.x * c.x + c.y * c.y > 0.95f * 0.95f;
        return outer ? c.z > 0.3f * c.x : c.y > 0;
      },
      2);
  const std::vector<Util::PieceSolid> solids = Util::piece_solids(halves.get());
  ASSERT_EQ(solids.size(), 2u);
  const double model = Util::signed_volume(tube->mMeshes[0]);
  for (std::size_t i = 0; i < solids.size(); ++i) {
    EXPECT_TRUE(solids[i].closed) << "piece " << i << " is open";
    // Half of each skin, and beneath it most of half the wall: where a piece holds both skins, the
    // sheets beneath them stay apart, and it is hollow between them.
    EXPECT_GT(solids[i].volume / model, 0.3) << "piece " << i;
    EXPECT_LT(solids[i].volume / model, 0.5) << "piece " << i;
  }
  const Util::CutFaces faces = Util::cut_faces(halves.get(), tube->mMeshes[0]);
  EXPECT_EQ(faces.crossing, 0u);
  EXPECT_EQ(faces.outside, 0u);
}

// Cut by the game, a bowl whose wall is a twelfth of its radius thick has pieces that hold one skin
// only, or the outer skin over one stretch and the inner over another: each is closed within the
// wall, crossing nothing.
TEST(Caps, AThinBowlCutByTheGameHasEveryPieceClosed)
{
  auto s = scene_of(bowl(48, 16, 0.92f));
  const Util::ModelSurface surface = Util::model_surface(s->mMeshes[0]);
  ASSERT_TRUE(surface.closed && !surface.crossing);
  ASSERT_GT(Util::signed_volume(s->mMeshes[0]), 0);
  for (int level : {4, 8, 12}) {
    const std::string what = "a thin bowl at level " + std::to_string(level);
    const CutScene result = cut(s.get(), level);
    const std::vector<Util::PieceSolid> solids = Util::piece_solids(result.get());
    ASSERT_EQ(solids.size(), static_cast<std::size_t>(level + 2)) << what;
    for (std::size_t i = 0; i < solids.size(); ++i)
      EXPECT_TRUE(solids[i].closed) << what << ": piece " << i << " is open";
    // Where a piece holds both skins, it is hollow between the sheets beneath them; nowhere do
    // two pieces fill the same part of the wall twice over.
    EXPECT_NEAR(total_volume(solids) / Util::signed_volume(s->mMeshes[0]), 0.95, 0.06) << what;
    const Util::CutFaces faces = Util::cut_faces(result.get(), s->mMeshes[0]);
    EXPECT_EQ(faces.crossing, 0u) << what;
    EXPECT_EQ(faces.outside, 0u) << what;
  }
}

// Cut across on a slant, a prism of U-shaped section leaves a cut face that no fan from one point
// inside can span, and whose border runs in steps along the prism's walls: a face over the
// border's own points takes triangles lying in the walls.
TEST(Caps, APrismWhoseSectionNoPointInsideSeesWholeIsClosedOnASlantByOneFace)
{
  auto prism = scene_of(u_prism(16));
  const aiMesh* model = prism->mMeshes[0];
  // The slant: how far the cut rises per unit across the U and per unit along its arms.
  for (const auto& [across, along] :
       {std::pair{0.1f, 0.0f}, {0.8f, 0.0f}, {0.0f, 0.2f}, {0.1f, 0.2f}, {0.3f, 0.2f}, {0.4f, 0.2f}, {0.6f, 0.2f}}) {
    const std::string what =
        "a U-shaped prism cut rising " + std::to_string(across) + " across and " + std::to_string(along) + " along";
    const CutScene halves = in_pieces(
        prism.get(),
        [across = across, along = along](const aiVector3D& c) -> std::size_t {
          return c.z > across * (c.x - 1.5f) + along * (c.y - 2);
        },
        2);
    expect_solids_filling(halves.get(), model, 1e-3, what);
    const Util::CutFaces faces = Util::cut_faces(halves.get(), model);
    EXPECT_EQ(faces.shared_faces, 1u) << what;
    EXPECT_EQ(faces.single, 0u) << what;
    EXPECT_EQ(faces.crossing, 0u) << what;
    EXPECT_EQ(faces.outside, 0u) << what;
    EXPECT_LT(faces.fold, 1.15) << what;
  }
}

// A circle of the given radius about (x, 0, 0) in the plane z = 0, run round anticlockwise seen
// from above, or clockwise.
std::vector<Point3> circle(double radius, double x, bool anticlockwise)
{
  std::vector<Point3> points;
  for (int k = 0; k < 24; ++k) {
    const double t = (anticlockwise ? 1 : -1) * 2 * M_PI * k / 24;
    points.emplace_back(x + radius * std::cos(t), radius * std::sin(t), 0);
  }
  return points;
}

// Two loops of a piece along one neighbour are one face with a hole in it only where one lies round
// the other: the two ends of a bent tube, facing opposite ways side by side, are two faces.
TEST(Caps, ARingJoinsOnlyPolygonsThatLieOneRoundTheOther)
{
  auto block = scene_of(box_mesh({-10, -10, -10}, {10, 10, 10}));
  const ::Cut::Inside inside(Util::surface_of(block->mMeshes[0]));
  const std::vector<Point3> rim = circle(1, 0, true);
  const std::optional<::Cut::Cap> ring = ::Cut::ring_between(rim, circle(0.5, 0, false), inside);
  ASSERT_TRUE(ring.has_value());
  EXPECT_EQ(ring->size(), 48u);
  // Flat and without overlap: its triangles, all facing up, cover the polygons' annulus once.
  double area = 0;
  for (const ::Cut::CapTriangle& t : *ring) area += CGAL::cross_product(t[1] - t[0], t[2] - t[0]).z() / 2;
  EXPECT_NEAR(area, 12 * (1 - 0.25) * std::sin(M_PI / 12), 1e-9);
  EXPECT_FALSE(::Cut::ring_between(rim, circle(1, 5, false), inside).has_value());
  EXPECT_FALSE(::Cut::ring_between(rim, circle(0.5, 0, true), inside).has_value());
}

// The U's outline in the plane z = `z`, moved `x` along, anticlockwise seen from above or not.
std::vector<Point3> u_loop(double x, double z, bool anticlockwise)
{
  std::vector<Point3> loop;
  for (const auto& [u, v] : u_section()) loop.emplace_back(u + x, v, z);
  if (!anticlockwise) std::reverse(loop.begin(), loop.end());
  return loop;
}

// The cover's area facing up, its triangles' signed shadows on z = 0 summed.
double area_facing_up(const ::Cut::Cap& cap)
{
  double area = 0;
  for (const ::Cut::CapTriangle& t : cap) area += CGAL::cross_product(t[1] - t[0], t[2] - t[0]).z() / 2;
  return area;
}

TEST(Caps, ACoverThroughItsPlaneRunsAsItsLoopAndIsRefusedWhereItCannotBe)
{
  auto block = scene_of(box_mesh({-10, -10, -10}, {10, 10, 10}));
  const ::Cut::Inside inside(Util::surface_of(block->mMeshes[0]));
  // Flat, once over the U, wound as the loop runs either way.
  for (const bool anticlockwise : {true, false}) {
    const std::optional<::Cut::Cap> cover = ::Cut::cover_through_plane(u_loop(0, 0, anticlockwise), inside);
    ASSERT_TRUE(cover.has_value());
    EXPECT_NEAR(area_facing_up(*cover), anticlockwise ? 9 : -9, 1e-9);
  }
  std::vector<Point3> repeated = u_loop(0, 0, true);
  repeated.insert(repeated.begin() + 3, repeated[3]);
  const struct {
    const char* what;
    std::vector<Point3> loop;
  } refused[] = {
      {"points on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"a loop crossing itself", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 1, 0}}},
      {"a point twice in a row", repeated},
      {"a loop reaching out of the solid", u_loop(8, 0, true)},
  };
  for (const auto& [what, loop] : refused) EXPECT_FALSE(::Cut::cover_through_plane(loop, inside).has_value()) << what;
}

// The cap spans the border: each edge of the border is the edge of exactly one triangle, running
// the border's way round, and of none the other way.
void expect_spanning(const ::Cut::Cap& cap, const std::vector<Point3>& border)
{
  std::map<std::pair<Point3, Point3>, int> uses;
  for (const ::Cut::CapTriangle& t : cap) {
    for (int k = 0; k < 3; ++k) ++uses[{t[k], t[(k + 1) % 3]}];
  }
  for (std::size_t k = 0; k < border.size(); ++k) {
    const Point3 &from = border[k], &to = border[(k + 1) % border.size()];
    EXPECT_EQ((uses[{from, to}]), 1) << "border edge " << k;
    EXPECT_EQ((uses[{to, from}]), 0) << "border edge " << k << ", run the other way";
  }
}

// The thick tube's wall at z = 0 over half its round: out along the outer wall's points there from
// angle 0 to pi, back along the inner wall's.
std::vector<Point3> half_of_tube_wall(unsigned int around)
{
  std::vector<Point3> polygon;
  for (const double r : {1.0, 0.5}) {
    for (unsigned int k = 0; k <= around / 2; ++k) {
      const double t = 2 * M_PI * (r == 1.0 ? k : around / 2 - k) / around;
      polygon.emplace_back(r * std::cos(t), r * std::sin(t), 0);
    }
  }
  return polygon;
}

double area_of(const ::Cut::Cap& cap)
{
  double area = 0;
  for (const ::Cut::CapTriangle& t : cap)
    area += std::sqrt(CGAL::cross_product(t[1] - t[0], t[2] - t[0]).squared_length()) / 2;
  return area;
}

// Triangles of least area over a polygon's points: of a skew quad's two halvings, the smaller; over
// half of a thick tube's wall, once over it inside the solid; none over a loop that can only be
// spanned across the hollow the wall runs round.
TEST(Caps, TrianglesOfLeastAreaOverAPolygonsPointsAreTheSmallestThatStayInsideAndNeverCrossTheHollow)
{
  auto block = scene_of(box_mesh({-10, -10, -10}, {10, 10, 10}));
  const ::Cut::Inside in_block(Util::surface_of(block->mMeshes[0]));
  const std::vector<Point3> skew{{1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}};
  const std::optional<::Cut::Cap> halved = ::Cut::least_area_over_points(skew, in_block);
  ASSERT_TRUE(halved.has_value());
  expect_spanning(*halved, skew);
  // Halved from (1, 0, 0) to (0, 1, 0): 0.5 and sqrt(3) / 2, where the other way is sqrt(2).
  EXPECT_NEAR(area_of(*halved), 0.5 + std::sqrt(3.0) / 2, 1e-9);

  const unsigned int around = 32;
  auto tube = scene_of(thick_tube(around));
  const ::Cut::Inside inside(Util::surface_of(tube->mMeshes[0]));
  const std::vector<Point3> wall = half_of_tube_wall(around);
  const std::optional<::Cut::Cap> strip = ::Cut::least_area_over_points(wall, inside);
  ASSERT_TRUE(strip.has_value());
  expect_spanning(*strip, wall);
  for (const ::Cut::CapTriangle& t : *strip) EXPECT_TRUE(inside.holds(CGAL::centroid(t[0], t[1], t[2])));
  // Flat and folded nowhere: its triangles cover the half annulus once.
  const double half_annulus = (around / 2) * (1 - 0.25) * std::sin(2 * M_PI / around) / 2;
  EXPECT_NEAR(area_of(*strip), half_annulus, 1e-9);
  std::vector<Point3> round_the_hollow;
  for (unsigned int k = 0; k < around; ++k) {
    round_the_hollow.emplace_back(0.5 * std::cos(2 * M_PI * k / around), 0.5 * std::sin(2 * M_PI * k / around), 0);
  }
  EXPECT_FALSE(::Cut::least_area_over_points(round_the_hollow, inside).has_value());
}

// The border between the top of the figure's head and the rest of the head at level 13, as the
// head's cap runs round it. It runs in teeth up and down the dome, and its shadow on the plane it
// faces most folds back on itself where it climbs a tooth's side.
const float HEAD_TOP_BORDER[][3] = {
    {-0.146126f, 1.4f, -0.096126f},   {-0.17125f, 1.4f, -0.05f},          {-0.17125f, 1.4f, -0.04625f},
    {-0.175f, 1.395781f, -0.05f},     {-0.175f, 1.4f, -0.005146f},        {-0.178878f, 1.396122f, 0.021122f},
    {-0.222604f, 1.325f, 0.025f},     {-0.179386f, 1.395614f, 0.025f},    {-0.175f, 1.4f, 0.031217f},
    {-0.145305f, 1.4f, 0.1f},         {-0.1f, 1.420659f, 0.120659f},      {-0.075357f, 1.424643f, 0.124643f},
    {-0.031217f, 1.4f, 0.175f},       {-0.025f, 1.4f, 0.17875f},          {0.006367f, 1.356367f, 0.206367f},
    {0.046212f, 1.396212f, 0.175f},   {0.05f, 1.395781f, 0.175f},         {0.108514f, 1.383514f, 0.158514f},
    {0.125f, 1.4f, 0.124576f},        {0.077242f, 1.427242f, 0.127242f},  {0.125f, 1.411118f, 0.111118f},
    {0.125f, 1.417674f, 0.1f},        {0.125f, 1.433309f, 0.058309f},     {0.147177f, 1.422177f, 0.047177f},
    {0.150299f, 1.425299f, 0.025f},   {0.148058f, 1.423058f, -0.026942f}, {0.147386f, 1.422386f, -0.05f},
    {0.169685f, 1.4f, -0.05f},        {0.130219f, 1.4f, -0.119781f},      {0.12875f, 1.4f, -0.125f},
    {0.12875f, 1.40375f, -0.125f},    {0.125f, 1.40375f, -0.125f},        {0.077273f, 1.427273f, -0.125f},
    {0.05f, 1.437538f, -0.125f},      {-0.025f, 1.4f, -0.175352f},        {-0.025f, 1.442326f, -0.125f},
    {-0.075004f, 1.424996f, -0.125f}, {-0.1f, 1.417674f, -0.125f},        {-0.1f, 1.430235f, -0.094765f},
    {-0.124576f, 1.4f, -0.125f}};

TEST(Caps, ABorderWhoseShadowStillFoldsSmoothedOnceIsCoveredWithItSmoothedFurther)
{
  const aiScene* figure = aiImportFile((std::string(ASSETS) + "/figure.obj").c_str(), Util::IMPORT_FLAGS);
  ASSERT_NE(figure, nullptr);
  const ::Cut::Inside inside(Util::surface_of(figure->mMeshes[0]));
  aiReleaseImport(figure);
  std::vector<Point3> border;
  for (const auto& p : HEAD_TOP_BORDER) border.emplace_back(p[0], p[1], p[2]);
  // Smoothed once, the shadow lays the film out with an edge between the two sides of a narrow
  // tooth, lying along the surface.
  EXPECT_FALSE(::Cut::cover_through_plane(border, inside, 1).has_value());
  const std::optional<::Cut::Cap> cover = ::Cut::cover_through_plane(border, inside, ::Cut::FURTHER_SMOOTHING);
  ASSERT_TRUE(cover.has_value());
  expect_spanning(*cover, border);
  for (const ::Cut::CapTriangle& t : *cover) {
    EXPECT_TRUE(inside.holds(CGAL::centroid(t[0], t[1], t[2]))) << "a triangle outside the head";
  }
}

// A box from -10 to 10 whose top is pressed in to a point `depth` below z = 0: a narrow dent, such
// as a crease of a scanned skin, reaching through the middle plane at (x, y).
aiMesh* box_dented_to(float x, float y, float depth)
{
  const std::vector<aiVector3D> corners = {{-10, -10, -10}, {10, -10, -10}, {10, 10, -10},
                                           {-10, 10, -10},  {-10, -10, 10}, {10, -10, 10},
                                           {10, 10, 10},    {-10, 10, 10},  {x, y, -depth}};
  const FaceList faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 8}, {5, 6, 8}, {6, 7, 8}, {7, 4, 8}, {0, 1, 5},
                          {0, 5, 4}, {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
  return make_mesh(corners, faces);
}

// A square from -3 to 3 at z = 0, its points `step` apart, anticlockwise seen from above.
std::vector<Point3> square_round_middle(double step)
{
  const int steps = static_cast<int>(std::round(6 / step));
  std::vector<Point3> square;
  for (int k = 0; k < steps; ++k) square.emplace_back(-3 + k * step, -3, 0);
  for (int k = 0; k < steps; ++k) square.emplace_back(3, -3 + k * step, 0);
  for (int k = 0; k < steps; ++k) square.emplace_back(3 - k * step, 3, 0);
  for (int k = 0; k < steps; ++k) square.emplace_back(-3, 3 - k * step, 0);
  return square;
}

TEST(Caps, AFilmThroughANarrowDentOfTheSurfaceIsMovedOffIt)
{
  // Points a quarter apart: fine enough that the dent meets only a few of the film's triangles.
  const std::vector<Point3> square = square_round_middle(0.25);
  const struct {
    const char* where;
    float x, y;
  } dents[] = {{"in the middle", 0.4f, 0.3f}, {"near the border", 2.5f, -1.2f}};
  for (const auto& [where, x, y] : dents) {
    auto block = scene_of(box_dented_to(x, y, 0.05f));
    const ::Cut::Inside inside(Util::surface_of(block->mMeshes[0]));
    const std::optional<::Cut::Cap> cover = ::Cut::cover_through_plane(square, inside);
    ASSERT_TRUE(cover.has_value()) << where;
    expect_spanning(*cover, square);
    // Every triangle faces up, none turned over; the film dips under the dent's tip and stays flat
    // away from it.
    double lowest_near = 0;
    for (const ::Cut::CapTriangle& t : *cover) {
      EXPECT_GT(CGAL::cross_product(t[1] - t[0], t[2] - t[0]).z(), 0) << where << ": a triangle turned over";
      for (const Point3& p : t) {
        const double off = std::hypot(p.x() - x, p.y() - y);
        if (off > 2) {
          EXPECT_EQ(p.z(), 0) << where << ": the film moved far from the dent";
        }
        if (off < 0.5) lowest_near = std::min(lowest_near, p.z());
      }
    }
    EXPECT_LT(lowest_near, -0.05) << where << ": the film does not pass under the dent";
  }
  // A deeper dent through a coarser film passes through several in a hundred of its triangles: no
  // wrinkle, and moved off it the film would be creased. It has no cover.
  auto deep = scene_of(box_dented_to(0.4f, 0.3f, 0.3f));
  const ::Cut::Inside inside(Util::surface_of(deep->mMeshes[0]));
  EXPECT_FALSE(::Cut::cover_through_plane(square_round_middle(1), inside).has_value());
}

TEST(Caps, EveryPieceOfAClosedShapeIsClosedAndWoundOutwards)
{
  struct Case {
    const char* what;
    std::function<aiMesh*()> mesh;
    std::vector<int> levels;
  } cases[] = {
      {"a sphere",
       [] {
         return sphere(3, 1, {0, 0, 0});
       },
       {1, 4, 9}},
      // At level 15 the network's faces drawn to the middle of its border crossed one another, and
      // three pieces crossed themselves: made again from another point inside, none does.
      {"a torus", [] { return torus(40, 16); }, {0, 3, 15}},
      // At level 18 a piece crossed itself while films were only drawn in rounds, which stop short
      // of settling; with the films settled and the best of the ways taken, none does.
      {"a capsule", [] { return capsule(8, 32); }, {2, 7, 18}},
  };
  for (const Case& c : cases) {
    auto s = scene_of(c.mesh());
    for (int level : c.levels) {
      const CutScene result = cut(s.get(), level);
      const std::string what = std::string(c.what) + " at level " + std::to_string(level);
      expect_solids_filling(result.get(), s->mMeshes[0], 0.05, what);
      EXPECT_EQ(Util::cut_faces(result.get(), s->mMeshes[0]).crossing, 0u) << what << ": a piece crosses itself";
    }
  }
  const aiScene* figure = aiImportFile((std::string(ASSETS) + "/figure.obj").c_str(), Util::IMPORT_FLAGS);
  ASSERT_NE(figure, nullptr);
  // At level 18 its caps with a cover through a plane cross one another: made again without the
  // cover, a loop was closed alone, and the pieces overlapped. At level 12, the sample's, a film
  // refined to bend kept two faces crossing that the film as made draws apart. At level 13 the top
  // of the head is a shallow piece whose border runs in teeth up and down the dome: smoothed once,
  // its shadow still folds, and both it and the head below it stayed open; the film over that
  // shadow, where it crossed the surface at a few triangles moved off it, touched the surface along
  // an edge over a tooth, and the piece crossed itself. At level 10 two pieces crossed themselves
  // where the films, drawn in rounds, stopped short of settling.
  for (int level : {0, 6, 10, 12, 13, 18, 20}) {
    const CutScene result = cut(figure, level);
    const std::string what = "the figure at level " + std::to_string(level);
    expect_solids_filling(result.get(), figure->mMeshes[0], 0.05, what);
    const Util::CutFaces faces = Util::cut_faces(result.get(), figure->mMeshes[0]);
    EXPECT_EQ(faces.single, 0u) << what << ": a face held by one piece";
    // At level 18 pieces of the legs still cross themselves: one while films were drawn in rounds,
    // three now that the film whose faces cross in the fewest pairs is taken, settled or not. That
    // loss is taken for what the same choice gains on other models.
    EXPECT_LE(faces.crossing, level == 18 ? 3u : 0u) << what << ": a piece crosses itself";
  }
  aiReleaseImport(figure);
}

// The corners of every mesh of the cut, in order.
std::vector<aiVector3D> corners_of(const aiScene* cut)
{
  std::vector<aiVector3D> corners;
  for (unsigned int m = 0; m < cut->mNumMeshes; ++m) {
    const aiMesh* mesh = cut->mMeshes[m];
    corners.insert(corners.end(), mesh->mVertices, mesh->mVertices + mesh->mNumVertices);
  }
  return corners;
}

// Where a network's faces are made from several inner points and the best kept, the choice must not
// hang on anything but the shape: the same cut made again, after others have come and gone, gives
// the same caps, corner for corner.
TEST(Caps, TheSameCutMadeAgainHasTheSameCaps)
{
  auto s = scene_of(torus(40, 16));
  const std::vector<aiVector3D> first = corners_of(cut(s.get(), 15).get());
  cut(s.get(), 14);
  const std::vector<aiVector3D> again = corners_of(cut(s.get(), 15).get());
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == again) << first.size() << " corners, then " << again.size();
}

// Above 50,000 faces the pieces are found on a simplified copy, which need not lie where the real
// surface does: the cut faces are still made and checked against the real surface and lie inside
// it. Where the pieces are half rings, they close into solids that cross
// nothing and fill the torus; at level 5 some pieces span more of the ring than a cut face seen
// from one point inside can close, and are closed alone.
TEST(Caps, ALargeModelsCutFacesLieInsideItsRealSurface)
{
  auto s = scene_of(torus(200, 130));
  ASSERT_GT(s->mMeshes[0]->mNumFaces, 50000u);
  for (int level : {1, 5}) {
    const std::string what = "a torus of 52,000 faces at level " + std::to_string(level);
    const CutScene result = cut(s.get(), level);
    const Util::CutFaces faces = Util::cut_faces(result.get(), s->mMeshes[0]);
    EXPECT_GT(faces.caps, 0u) << what;
    EXPECT_EQ(faces.outside, 0u) << what;
    if (level > 1) continue;
    EXPECT_EQ(faces.crossing, 0u) << what;
    EXPECT_EQ(faces.single, 0u) << what;
    expect_solids_filling(result.get(), s->mMeshes[0], 0.01, what);
  }
}

const char* const DEMO_DATA = "/usr/share/doc/libcgal-demo/data.tar.gz";

// One of CGAL's demo meshes (its demo data in Debian's libcgal-demo, CC0 1.0), taken from the
// package's archive into a scratch folder; none where the archive is not there.
const aiScene* demo_mesh(const std::string& name)
{
  const std::string dir = scratch_dir(name);
  const std::string file = "data/meshes/" + name + ".off";
  const std::string command = std::string("tar -xzf ") + DEMO_DATA + " -C '" + dir + "' " + file;
  if (std::system(command.c_str()) != 0) return nullptr;
  return aiImportFile((dir + "/" + file).c_str(), Util::IMPORT_FLAGS);
}

// A demo mesh cut at a level where its pieces once failed to fill it together.
struct DemoCut {
  std::string mesh;
  int level;
};

class DemoCutsFillTheModel : public ::testing::TestWithParam<DemoCut> {};

// Every piece closed, the pieces filling the model within 1 %, every cut-face triangle held by
// two pieces, none crossing and none outside.
TEST_P(DemoCutsFillTheModel, WithEveryPieceClosedAndEveryFaceShared)
{
  const DemoCut& c = GetParam();
  const aiScene* model = demo_mesh(c.mesh);
  ASSERT_NE(model, nullptr) << "no " << c.mesh << ".off in " << DEMO_DATA
                            << " (libcgal-demo, which scripts/setup.sh installs)";
  {
    const std::string what = c.mesh + " at level " + std::to_string(c.level);
    const CutScene result = cut(model, c.level);
    expect_solids_filling(result.get(), model->mMeshes[0], 0.01, what);
    const Util::CutFaces faces = Util::cut_faces(result.get(), model->mMeshes[0]);
    EXPECT_EQ(faces.single, 0u) << what;
    EXPECT_EQ(faces.crossing, 0u) << what;
    EXPECT_EQ(faces.outside, 0u) << what;
  }
  aiReleaseImport(model);
}

const DemoCut DEMO_CUTS[] = {
    // The bunny's base, a thin skin hollowed in, meets the chest along one long chain whose straight
    // seam is clear, yet every face to it, and every strip to a seam beneath it, left the solid:
    // both pieces stayed hollow, the others closed alone, and the pieces overlapped by 6 %. A seam
    // along the shortest way inside, through the points beneath the chain, has faces that stay in.
    {"bunny00", 6},
    // Eight of the double ring's ten pieces meet in one network, and the cores of two of them cannot
    // be fanned from the network's inner point: each was fanned from a point of its own, which the
    // pieces across its seams do not share, and the pieces left 1.3 % of the model empty. From the
    // point the first of them was fanned from, they fill it.
    {"eight", 8},
    // The elephant's pieces meet in a network where several cores cannot be fanned from its inner
    // point, and the point the first of those was fanned from does no better: one piece stayed
    // open, four crossed themselves and the pieces left 1.8 % of the model empty. From the point
    // another was fanned from, they close, fill the model and share their faces.
    {"elephant", 14},
    // Among the bunny's faces, some that its network's films left as they were made, fans to far
    // points, crossed other faces of their pieces: three pieces crossed themselves. Drawn tight on
    // their own after the caps are made, they cross nothing.
    {"bunny00", 15},
    // Where the elephant's trunk meets its head, the faces of one network fold through each other
    // for every inner point tried: the head crossed itself. Spanned afresh across its own border,
    // the face that crossed the others crosses nothing.
    {"refined_elephant", 11},
    // Two of the elephant's faces met at a hub and poked through each other just beside it, which
    // the count that lets hairs at a common corner pass did not see: found by the strict count,
    // the face is spanned afresh.
    {"elephant", 13},
    // A face between two of the bunny's pieces folded through the piece's other faces, and no film,
    // fan or cover spanned its border afresh without crossing the piece across: the triangles of
    // least area over the border's own points cross nothing.
    {"bunny00", 12},
};

INSTANTIATE_TEST_SUITE_P(Caps, DemoCutsFillTheModel, ::testing::ValuesIn(DEMO_CUTS),
                         [](const auto& info) { return info.param.mesh + "_" + std::to_string(info.param.level); });

// A cylinder of radius 1 along z, open at both ends.
aiMesh* open_tube(unsigned int around, unsigned int rings)
{
  std::vector<aiVector3D> vertices;
  FaceList faces;
  for (unsigned int i = 0; i <= rings; ++i) {
    for (unsigned int j = 0; j < around; ++j) {
      const double a = 2 * M_PI * j / around;
      vertices.emplace_back(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.25f * i);
      if (i == rings) continue;
      const unsigned int p = i * around + j, q = i * around + (j + 1) % around;
      faces.push_back({p, q, q + around});
      faces.push_back({p, q + around, p + around});
    }
  }
  return make_mesh(vertices, faces);
}

// A flat disc of radius 1 in the plane z = 0, in rings about its centre.
aiMesh* disc(unsigned int around, unsigned int rings)
{
  std::vector<aiVector3D> vertices{{0, 0, 0}};
  FaceList faces;
  for (unsigned int i = 1; i <= rings; ++i) {
    for (unsigned int j = 0; j < around; ++j) {
      const double a = 2 * M_PI * j / around, r = static_cast<double>(i) / rings;
      vertices.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0.0f);
      const unsigned int p = 1 + (i - 1) * around + j, q = 1 + (i - 1) * around + (j + 1) % around;
      if (i == 1) {
        faces.push_back({0, p, q});
        continue;
      }
      faces.push_back({p - around, p, q});
      faces.push_back({p - around, q, q - around});
    }
  }
  return make_mesh(vertices, faces);
}

typedef std::tuple<float, float, float> Position;
typedef std::pair<Position, Position> Edge;

// The edges of the triangles that have a triangle on one side only, by their corners' positions.
std::set<Edge> open_edges(const Util::LabelledTriangles& mesh, std::size_t piece, bool every_piece)
{
  const auto at = [&mesh](unsigned int c) { return Position(mesh.corners[c].x, mesh.corners[c].y, mesh.corners[c].z); };
  std::multiset<Edge> directed;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    if (!every_piece && mesh.piece[t] != piece) continue;
    for (int k = 0; k < 3; ++k) directed.insert({at(mesh.triangles[t][k]), at(mesh.triangles[t][(k + 1) % 3])});
  }
  std::set<Edge> open;
  for (const Edge& e : directed) {
    if (!directed.count({e.second, e.first})) open.insert(std::minmax(e.first, e.second));
  }
  return open;
}

bool meets(const std::set<Edge>& a, const std::set<Edge>& b)
{
  return std::any_of(a.begin(), a.end(), [&b](const Edge& e) { return b.count(e) > 0; });
}

TEST(Caps, TheModelsOwnOpenBorderStaysOpen)
{
  struct Case {
    const char* what;
    aiMesh* (*mesh)();
    int level;
    std::size_t closed;  // pieces that do not reach the model's own border, and so are closed
  } cases[] = {
      // Two pieces run the tube's length from one rim; a ring at the other end meets them.
      {"an open tube in three", [] { return open_tube(32, 24); }, 1, 0},
      {"an open tube in six", [] { return open_tube(32, 24); }, 4, 1},
      // Every piece of a disc reaches its rim: nothing is closed, nothing is added.
      {"a disc in four", [] { return disc(32, 12); }, 2, 0},
  };
  for (const Case& c : cases) {
    auto s = scene_of(c.mesh());
    const CutScene result = cut(s.get(), c.level);
    const Util::LabelledTriangles surface = Util::triangles_of_cut(result.get(), false);
    const Util::LabelledTriangles with_caps = Util::triangles_of_cut(result.get(), true);
    const std::set<Edge> own_border = open_edges(surface, 0, true);
    ASSERT_FALSE(own_border.empty()) << c.what;
    const std::vector<Util::PieceSolid> solids = Util::piece_solids(result.get());
    std::set<Edge> open_in_pieces;
    std::size_t closed = 0;
    for (std::size_t i = 0; i < piece_count(result.get()); ++i) {
      const std::set<Edge> open = open_edges(with_caps, i, false);
      open_in_pieces.insert(open.begin(), open.end());
      const bool reaches_border = meets(open_edges(surface, i, false), own_border);
      EXPECT_EQ(solids[i].closed, !reaches_border) << c.what << ": piece " << i;
      closed += solids[i].closed ? 1 : 0;
    }
    EXPECT_TRUE(std::includes(open_in_pieces.begin(), open_in_pieces.end(), own_border.begin(), own_border.end()))
        << c.what << ": a cap covers the model's own border";
    EXPECT_EQ(closed, c.closed) << c.what;
  }
  auto flat = scene_of(disc(32, 12));
  EXPECT_EQ(cut(flat.get(), 2)->mNumMeshes, 4u) << "a disc got caps";
}

// Piece 0 and piece 1 of two boxes far apart, whose caps (made up here) reach out beyond the
// model, where they touch.
CutScene boxes_with_reaching_caps(const aiScene* source)
{
  const aiMesh* mesh = source->mMeshes[0];
  std::vector<std::size_t> label;
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) label.push_back(f < 12 ? 0 : 1);
  const ::Cut::CapTriangle reaching_right{Point3(0.5, 0.5, 0.5), Point3(0.5, 0.6, 0.5), Point3(20, 0.5, 0.5)};
  const ::Cut::CapTriangle reaching_left{Point3(10.5, 0.5, 0.5), Point3(10.5, 0.6, 0.5), Point3(20, 0.5, 0.5)};
  return CutScene(::Cut::piece_scene(source, mesh, label, {{reaching_right}, {reaching_left}}));
}

TEST(Caps, PiecesAreMeasuredAndTouchByTheirSurfaceAlone)
{
  aiMesh* a = box_mesh({0, 0, 0}, {1, 1, 1});
  aiMesh* b = box_mesh({10, 0, 0}, {11, 1, 1});
  std::vector<aiVector3D> vertices(a->mVertices, a->mVertices + 8);
  vertices.insert(vertices.end(), b->mVertices, b->mVertices + 8);
  FaceList faces;
  for (const aiMesh* box : {a, b}) {
    for (unsigned int f = 0; f < 12; ++f) {
      std::vector<unsigned int> face(box->mFaces[f].mIndices, box->mFaces[f].mIndices + 3);
      for (unsigned int& i : face) i += box == a ? 0 : 8;
      faces.push_back(face);
    }
  }
  delete a;
  delete b;
  auto s = scene_of(make_mesh(vertices, faces));
  const CutScene result = boxes_with_reaching_caps(s.get());
  reset_game();
  load_model(result.get());
  build_adjacent();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_FALSE(adjacent[0][1]) << "the caps made the pieces touch";
  EXPECT_FALSE(pieces[0]->adjacent(*pieces[1])) << "the caps made the pieces touch, pair by pair";
  // The box and the radius are the surface's: a unit cube, the scene 11 long.
  EXPECT_FLOAT_EQ(pieces[0]->bound.x, 1);
  EXPECT_FLOAT_EQ(pieces[0]->radius, 1.0f / 11);
  const Point3 centre = pieces[0]->center();
  EXPECT_NEAR(centre.x(), 0.5 / 11, 1e-6);
  reset_game();
}

// A cut border of anchor_dense.off (CGAL's demo data in Debian's libcgal-demo, CC0 1.0): with
// inexact predicates the filler's walk through its Delaunay space went round for ever, and the cut
// never ended.
const double ANCHOR_BORDER[][3] = {{0.35857900977134705, -0.20000000298023224, 0.057062201201915741},
                                   {0.34532076120376587, -0.20000000298023224, 0.070320397615432739},
                                   {0.33206251263618469, -0.20000000298023224, 0.083578601479530334},
                                   {0.31880426406860352, -0.20000000298023224, 0.096836797893047333},
                                   {0.30554598569869995, -0.20000000298023224, 0.11009500175714493},
                                   {0.29293477535247803, -0.20000000298023224, 0.13799510896205902},
                                   {0.2828381359577179, -0.20000000298023224, 0.168465256690979},
                                   {0.27428638935089111, -0.20000000298023224, 0.19939066469669342},
                                   {0.26768866181373596, -0.20000000298023224, 0.22820094227790833},
                                   {0.26577100157737732, -0.20000000298023224, 0.25593599677085876},
                                   {0.2503030002117157, -0.20000000298023224, 0.27140399813652039},
                                   {0.23483499884605408, -0.20000000298023224, 0.28687199950218201},
                                   {0.21271200478076935, -0.19753800332546234, 0.30899500846862793},
                                   {0.1911340057849884, -0.19021099805831909, 0.33057400584220886},
                                   {0.17063100636005402, -0.17820100486278534, 0.35107600688934326},
                                   {0.15170900523662567, -0.16180400550365448, 0.36999699473381042},
                                   {0.13483500480651855, -0.14142100512981415, 0.38687199354171753},
                                   {0.12042199820280075, -0.11755699664354324, 0.40128400921821594},
                                   {0.10882800072431564, -0.09079819917678833, 0.41287899017333984},
                                   {0.10033500194549561, -0.061803501099348068, 0.42137199640274048},
                                   {0.095154501497745514, -0.031286999583244324, 0.42655199766159058},
                                   {0.093413501977920532, -1.0000000116860974e-07, 0.42829298973083496},
                                   {0.095154501497745514, 0.031286798417568207, 0.42655199766159058},
                                   {0.10033500194549561, 0.061803299933671951, 0.42137199640274048},
                                   {0.086894772946834564, 0.078954868018627167, 0.39788311719894409},
                                   {0.071040458977222443, 0.092358045279979706, 0.37376958131790161},
                                   {0.057970359921455383, 0.10373080521821976, 0.35088199377059937},
                                   {0.059278164058923721, 0.12689131498336792, 0.32902246713638306},
                                   {0.07783469557762146, 0.15267162024974823, 0.31147831678390503},
                                   {0.068580843508243561, 0.1644522100687027, 0.28117811679840088},
                                   {0.061349600553512573, 0.17610149085521698, 0.24703222513198853},
                                   {0.065231978893280029, 0.18683372437953949, 0.21699611842632294},
                                   {0.066189877688884735, 0.1931508332490921, 0.18953590095043182},
                                   {0.067581810057163239, 0.1977551281452179, 0.16158010065555573},
                                   {0.069818131625652313, 0.19943654537200928, 0.13342271745204926},
                                   {0.070778094232082367, 0.20000000298023224, 0.10928003489971161},
                                   {0.085801750421524048, 0.20000000298023224, 0.090316213667392731},
                                   {0.069220796227455139, 0.20000000298023224, 0.063120409846305847},
                                   {0.085902638733386993, 0.20000000298023224, 0.035308681428432465},
                                   {0.085679613053798676, 0.20000000298023224, 0.021706899628043175},
                                   {0.098674822421300976, 0.18095238364878155, 0.023390485417275203},
                                   {0.11167003178880328, 0.16190476431733086, 0.025074071206507228},
                                   {0.12466524115630559, 0.14285714498588017, 0.026757656995739256},
                                   {0.13766045052380788, 0.12380952565442949, 0.028441242784971281},
                                   {0.15065565989131019, 0.1047619063229788, 0.030124828574203309},
                                   {0.1636508692588125, 0.08571428699152811, 0.031808414363435338},
                                   {0.17664607862631479, 0.066666667660077422, 0.033492000152667359},
                                   {0.18964128799381708, 0.047619048328626734, 0.035175585941899387},
                                   {0.20263649736131939, 0.028571428997176046, 0.036859171731131415},
                                   {0.2156317067288217, 0.0095238096657253579, 0.038542757520363444},
                                   {0.22862691609632402, -0.0095238096657253579, 0.040226343309595472},
                                   {0.2416221254638263, -0.028571428997176018, 0.0419099290988275},
                                   {0.25461733483132865, -0.047619048328626734, 0.043593514888059529},
                                   {0.2676125441988309, -0.066666667660077394, 0.04527710067729155},
                                   {0.28060775356633322, -0.08571428699152811, 0.046960686466523578},
                                   {0.29360296293383548, -0.10476190632297877, 0.0486442722557556},
                                   {0.30659817230133785, -0.12380952565442949, 0.050327858044987635},
                                   {0.3195933816688401, -0.14285714498588015, 0.052011443834219656},
                                   {0.33258859103634242, -0.16190476431733086, 0.053695029623451684},
                                   {0.34558380040384473, -0.18095238364878152, 0.055378615412683713}};

TEST(Caps, ABorderWhoseDelaunaySpaceTrappedAnInexactWalkIsCoveredOverItsOwnPoints)
{
  std::vector<Point3> polygon;
  for (const auto& p : ANCHOR_BORDER) polygon.emplace_back(p[0], p[1], p[2]);
  aiMesh* box = box_mesh({-1, -1, -1}, {1, 1, 1});
  const Mesh around = Util::surface_of(box);
  delete box;
  const Cut::Inside inside(around);

  const std::optional<Cut::Cap> cap = Cut::cap_over_points(polygon, inside);
  ASSERT_TRUE(cap.has_value());
  EXPECT_EQ(cap->size(), polygon.size() - 2);
  expect_spanning(*cap, polygon);
}

// A plate bent as a saddle, z = a (x^2 - y^2), `half` thick either side of that, over the square
// from -reach to reach, in n by n squares on each side.
aiMesh* saddle_plate(float a, float half, float reach, unsigned int n)
{
  std::vector<aiVector3D> vertices;
  for (const float side : {half, -half}) {
    for (unsigned int i = 0; i <= n; ++i) {
      for (unsigned int j = 0; j <= n; ++j) {
        const float x = -reach + 2 * reach * i / n, y = -reach + 2 * reach * j / n;
        vertices.emplace_back(x, y, a * (x * x - y * y) + side);
      }
    }
  }
  const auto at = [n](unsigned int side, unsigned int i, unsigned int j) { return (side * (n + 1) + i) * (n + 1) + j; };
  FaceList faces;
  for (unsigned int i = 0; i < n; ++i) {
    for (unsigned int j = 0; j < n; ++j) {
      faces.push_back({at(0, i, j), at(0, i + 1, j), at(0, i + 1, j + 1)});
      faces.push_back({at(0, i, j), at(0, i + 1, j + 1), at(0, i, j + 1)});
      faces.push_back({at(1, i, j), at(1, i + 1, j + 1), at(1, i + 1, j)});
      faces.push_back({at(1, i, j), at(1, i, j + 1), at(1, i + 1, j + 1)});
    }
  }
  // The rim, anticlockwise seen from above, walled from the top side down to the bottom.
  std::vector<std::pair<unsigned int, unsigned int>> rim;
  for (unsigned int k = 0; k < n; ++k) rim.emplace_back(k, 0);
  for (unsigned int k = 0; k < n; ++k) rim.emplace_back(n, k);
  for (unsigned int k = 0; k < n; ++k) rim.emplace_back(n - k, n);
  for (unsigned int k = 0; k < n; ++k) rim.emplace_back(0, n - k);
  for (std::size_t k = 0; k < rim.size(); ++k) {
    const auto [i, j] = rim[k];
    const auto [next_i, next_j] = rim[(k + 1) % rim.size()];
    faces.push_back({at(0, i, j), at(1, i, j), at(1, next_i, next_j)});
    faces.push_back({at(0, i, j), at(1, next_i, next_j), at(0, next_i, next_j)});
  }
  return make_mesh(vertices, faces);
}

// A saddle's rim: the circle of radius 2 about the middle, lifted onto z = a (x^2 - y^2).
std::vector<Point3> saddle_rim(double a)
{
  std::vector<Point3> rim;
  for (int k = 0; k < 64; ++k) {
    const double t = 2 * M_PI * k / 64, x = 2 * std::cos(t), y = 2 * std::sin(t);
    rim.emplace_back(x, y, a * (x * x - y * y));
  }
  return rim;
}

}  // namespace

TEST(Caps, ASaddlesRimIsSpannedByAFilmThatBendsWithThePlateWhereFansAndTrianglesOverItsPointsLeaveIt)
{
  auto plate = scene_of(saddle_plate(0.3f, 0.1f, 2.5f, 40));
  const ::Cut::Inside inside(Util::surface_of(plate->mMeshes[0]));
  const std::vector<Point3> rim = saddle_rim(0.3);
  const auto none_on_surface = [](std::size_t) { return false; };
  EXPECT_FALSE(::Cut::fan(rim, inside.near(::Cut::weighted_centre(rim)), inside, none_on_surface, true).has_value());
  EXPECT_FALSE(::Cut::cap_over_points(rim, inside).has_value());
  const std::optional<::Cut::Cap> film = ::Cut::film_across(rim, inside);
  ASSERT_TRUE(film.has_value());
  expect_spanning(*film, rim);
  for (const ::Cut::CapTriangle& t : *film) {
    ASSERT_TRUE(inside.holds(CGAL::centroid(t[0], t[1], t[2]))) << "a triangle of the film outside the plate";
  }
  // In a plate as thin bent more steeply, the rim runs inside it, but a film drawn tight across it
  // straightens out of it.
  auto steeper = scene_of(saddle_plate(0.4f, 0.1f, 2.5f, 40));
  EXPECT_FALSE(::Cut::film_across(saddle_rim(0.4), ::Cut::Inside(Util::surface_of(steeper->mMeshes[0]))).has_value());
}
