// Closing the cut's pieces: each is a solid, and together they fill the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include <assimp/cimport.h>

#include "cut/caps.h"
#include "cut/cut.h"
#include "cut/piece_scene.h"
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

// A scene of the pieces of a sphere given by `piece_of` (a face's centroid to its piece): the cut's
// own pieces, caps and all, where the labels are ours.
CutScene sphere_in_pieces(const aiScene* sphere, const std::function<std::size_t(const aiVector3D&)>& piece_of,
                          std::size_t count)
{
  const aiMesh* mesh = sphere->mMeshes[0];
  std::vector<std::size_t> label;
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    aiVector3D centroid;
    for (unsigned int k = 0; k < 3; ++k) centroid += mesh->mVertices[face.mIndices[k]] / 3.0f;
    label.push_back(piece_of(centroid));
  }
  const Mesh surface = Util::surface_of(mesh);
  const auto caps = ::Cut::close_pieces(surface, label, count, ::Cut::Solid{surface, 0});
  return CutScene(::Cut::piece_scene(sphere, mesh, label, caps));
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
    const CutScene pieces = sphere_in_pieces(sphere_scene.get(), c.piece_of, c.count);
    expect_solids_filling(pieces.get(), sphere_scene->mMeshes[0], 0.05, c.what);
  }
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
      // Finer, some pieces span a quarter of the ring or more, and a point inside that sees
      // their whole core is wanting: they stay open.
      {"a torus", [] { return torus(40, 16); }, {0, 3}},
      {"a capsule", [] { return capsule(8, 32); }, {2, 7}},
  };
  for (const Case& c : cases) {
    auto s = scene_of(c.mesh());
    for (int level : c.levels) {
      const CutScene result = cut(s.get(), level);
      expect_solids_filling(result.get(), s->mMeshes[0], 0.05,
                            std::string(c.what) + " at level " + std::to_string(level));
    }
  }
  const aiScene* figure = aiImportFile((std::string(ASSETS) + "/figure.obj").c_str(), Util::IMPORT_FLAGS);
  ASSERT_NE(figure, nullptr);
  for (int level : {0, 6, 12, 20}) {
    const CutScene result = cut(figure, level);
    expect_solids_filling(result.get(), figure->mMeshes[0], 0.05, "the figure at level " + std::to_string(level));
  }
  aiReleaseImport(figure);
}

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
  // The box and the radius are the surface's: a unit cube, the scene 11 long.
  EXPECT_FLOAT_EQ(pieces[0]->bound.x, 1);
  EXPECT_FLOAT_EQ(pieces[0]->radius, 1.0f / 11);
  const Point3 centre = pieces[0]->center();
  EXPECT_NEAR(centre.x(), 0.5 / 11, 1e-6);
  reset_game();
}

}  // namespace
