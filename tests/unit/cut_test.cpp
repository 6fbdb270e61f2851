// Cutting the first mesh into segments.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include <assimp/cexport.h>
#include <assimp/cimport.h>

#include "cut/balance.h"
#include "cut/cut.h"
#include "cut/face_graph.h"
#include "cut/proxy.h"
#include "cut/smooth_borders.h"
#include "cut_outcome.h"
#include "fixtures.h"
#include "import/import.h"
#include "piece_shapes.h"
#include "pieces/bounds.h"
#include "shell/state.h"
#include "surface.h"
#include "util/cap_material.h"

namespace {

struct Imported {
  explicit Imported(const std::string& path) : scene(aiImportFile(path.c_str(), Util::IMPORT_FLAGS)) {}
  ~Imported() { aiReleaseImport(scene); }
  const aiScene* scene;
};

const aiScene* figure()
{
  static Imported figure(std::string(ASSETS) + "/figure.obj");
  return figure.scene;
}

aiMesh* copy_mesh(const aiMesh* source)
{
  FaceList faces;
  for (unsigned int f = 0; f < source->mNumFaces; ++f) {
    faces.emplace_back(source->mFaces[f].mIndices, source->mFaces[f].mIndices + source->mFaces[f].mNumIndices);
  }
  return make_mesh(std::vector<aiVector3D>(source->mVertices, source->mVertices + source->mNumVertices), faces);
}

struct ReleaseCut {
  void operator()(aiScene* cut) const { Util::release_cut(cut); }
};

struct Cut {
  std::unique_ptr<aiScene, ReleaseCut> scene;
  std::string printed;
};

Cut cut(const aiScene* source, int level)
{
  ::testing::internal::CaptureStdout();
  std::unique_ptr<aiScene, ReleaseCut> result(Util::cut(source, level));
  return {std::move(result), ::testing::internal::GetCapturedStdout()};
}

// A scene of one mesh on one node.
std::unique_ptr<aiScene> scene_of(aiMesh* mesh)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("mesh", {0}));
  return make_scene(root, {mesh});
}

std::vector<unsigned int> indices_of(const aiFace& face)
{
  return std::vector<unsigned int>(face.mIndices, face.mIndices + face.mNumIndices);
}

// For each face of the source, the segment holding it; checks along the way that every
// segment keeps its faces in source order.
std::vector<int> segment_of_each_face(const aiMesh* source, const aiScene* result)
{
  std::multimap<std::vector<unsigned int>, unsigned int> source_face;
  for (unsigned int f = 0; f < source->mNumFaces; ++f) source_face.emplace(indices_of(source->mFaces[f]), f);
  std::vector<int> segment(source->mNumFaces, -1);
  for (unsigned int s = 0; s < piece_count(result); ++s) {
    const aiMesh* mesh = result->mMeshes[s];
    int previous = -1;
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
      auto range = source_face.equal_range(indices_of(mesh->mFaces[f]));
      // Identical faces may stand more than once: take the first one still unclaimed.
      while (range.first != range.second && segment[range.first->second] != -1) ++range.first;
      EXPECT_NE(range.first, range.second) << "segment " << s << " face " << f << " is not a source face";
      if (range.first == range.second) continue;
      const int index = static_cast<int>(range.first->second);
      EXPECT_GT(index, previous) << "segment " << s << " is out of source order";
      previous = index;
      segment[index] = static_cast<int>(s);
    }
  }
  return segment;
}

void expect_every_face_in_one_segment(const aiMesh* source, const aiScene* result)
{
  const std::vector<int> segment = segment_of_each_face(source, result);
  for (size_t f = 0; f < segment.size(); ++f) EXPECT_GE(segment[f], 0) << "face " << f << " was lost";
}

TEST(Cut, BuildsOneNodePerPieceDrawingItsShareOfTheSourceAndItsCaps)
{
  const aiMesh* source = figure()->mMeshes[0];
  const Cut result = cut(figure(), 12);
  const aiScene* s = result.scene.get();
  const unsigned int pieces = piece_count(s);
  EXPECT_EQ(result.printed, "Number of segments: " + std::to_string(pieces) + "\n");
  ASSERT_GE(pieces, 2u);
  // The source's materials, then the caps'.
  ASSERT_EQ(s->mNumMaterials, figure()->mNumMaterials + 1);
  for (unsigned int m = 0; m < figure()->mNumMaterials; ++m) EXPECT_EQ(s->mMaterials[m], figure()->mMaterials[m]);
  const aiNode* root = s->mRootNode;
  EXPECT_EQ(root->mNumMeshes, 0u);
  EXPECT_TRUE(root->mTransformation.IsIdentity());
  EXPECT_EQ(s->mNumMeshes, 2 * pieces) << "a piece of the closed figure without caps";
  for (unsigned int i = 0; i < pieces; ++i) {
    const aiNode* child = root->mChildren[i];
    EXPECT_EQ(child->mParent, root);
    EXPECT_EQ(child->mNumChildren, 0u);
    ASSERT_EQ(child->mNumMeshes, 2u);
    EXPECT_EQ(child->mMeshes[0], i);
    EXPECT_TRUE(child->mTransformation.IsIdentity());
    const aiMesh* mesh = s->mMeshes[i];
    EXPECT_FALSE(Util::is_cap(s, mesh));
    EXPECT_EQ(mesh->mVertices, source->mVertices);
    EXPECT_EQ(mesh->mNormals, source->mNormals);
    EXPECT_EQ(mesh->mNumVertices, source->mNumVertices);
    EXPECT_EQ(mesh->mMaterialIndex, source->mMaterialIndex);
    EXPECT_NE(mesh->mFaces, source->mFaces);
    const aiMesh* cap = s->mMeshes[child->mMeshes[1]];
    EXPECT_TRUE(Util::is_cap(s, cap));
    EXPECT_EQ(cap->mMaterialIndex, figure()->mNumMaterials);
    EXPECT_FALSE(cap->HasTextureCoords(0));
    EXPECT_TRUE(cap->HasNormals());
  }
  expect_every_face_in_one_segment(source, s);
}

TEST(Cut, OnlyTheFirstPolygonMeshIsCutWhereItsNodesPutIt)
{
  // Mesh 0 holds lines only; mesh 1 is the figure under a moved node, under a turned one; mesh 2
  // is ignored.
  aiMesh* lines = make_mesh({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
  lines->mPrimitiveTypes = aiPrimitiveType_LINE;
  aiMesh* body = copy_mesh(figure()->mMeshes[0]);
  aiNode* root = make_node("root", {});
  add_child(root, make_node("lines", {0}));
  aiMatrix4x4 quarter_turn;
  aiMatrix4x4::RotationZ(static_cast<float>(M_PI / 2), quarter_turn);
  aiNode* turned = add_child(root, make_node("turned", {}, quarter_turn));
  add_child(turned, make_node("moved", {1}, translation(100, 0, 0)));
  add_child(root, make_node("other", {2}));
  auto s = make_scene(root, {lines, body, box_mesh({5, 5, 5}, {6, 6, 6})});
  const Cut result = cut(s.get(), 3);
  EXPECT_EQ(piece_count(result.scene.get()), 5u);
  for (unsigned int i = 0; i < piece_count(result.scene.get()); ++i) {
    EXPECT_EQ(result.scene->mMeshes[i]->mVertices, body->mVertices);
  }
  expect_every_face_in_one_segment(body, result.scene.get());
  // Moved 100 along x, then turned a quarter about z: 100 along y.
  aiVector3D min, max, figure_min, figure_max;
  Util::get_bounding_box(result.scene.get(), &min, &max);
  Util::get_bounding_box(figure(), &figure_min, &figure_max);
  EXPECT_NEAR(min.y, 100 + figure_min.x, 1e-3);
  EXPECT_NEAR(max.y, 100 + figure_max.x, 1e-3);
  EXPECT_NEAR(min.x, -figure_max.y, 1e-3);
}

std::size_t border_halfedges(const Mesh& surface)
{
  std::size_t count = 0;
  for (Mesh::Halfedge_index h : surface.halfedges()) count += surface.is_border(h) ? 1 : 0;
  return count;
}

// A torus of n x m quads, each split in two, as a binary PLY file.
void write_torus_ply(unsigned int n, unsigned int m, const std::string& path)
{
  std::ofstream out(path, std::ios::binary);
  out << "ply\nformat binary_little_endian 1.0\nelement vertex " << n * m
      << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << 2 * n * m
      << "\nproperty list uchar int vertex_indices\nend_header\n";
  for (unsigned int i = 0; i < n; ++i) {
    for (unsigned int j = 0; j < m; ++j) {
      const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
      const float p[3] = {static_cast<float>((2 + 0.6 * std::cos(v)) * std::cos(u)),
                          static_cast<float>((2 + 0.6 * std::cos(v)) * std::sin(u)),
                          static_cast<float>(0.6 * std::sin(v))};
      out.write(reinterpret_cast<const char*>(p), sizeof p);
    }
  }
  for (unsigned int i = 0; i < n; ++i) {
    for (unsigned int j = 0; j < m; ++j) {
      const int a = i * m + j, b = ((i + 1) % n) * m + j, c = ((i + 1) % n) * m + (j + 1) % m, d = i * m + (j + 1) % m;
      for (const std::array<int, 3>& t : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}}) {
        out.put(3);
        out.write(reinterpret_cast<const char*>(t.data()), sizeof t);
      }
    }
  }
}

TEST(Cut, AMeshOfMoreThanAMillionTrianglesIsImportedAndCutWhole)
{
  // The import library's own limit for one mesh is a million triangles.
  const std::string path = scratch_dir("cut_large") + "/torus.ply";
  write_torus_ply(1000, 501, path);
  const unsigned int faces = 2 * 1000 * 501;
  Imported imported(path);
  ASSERT_NE(imported.scene, nullptr);
  ASSERT_EQ(imported.scene->mNumMeshes, 1u);
  ASSERT_EQ(imported.scene->mMeshes[0]->mNumFaces, faces);
  const Cut result = cut(imported.scene, 3);
  unsigned int held = 0;
  for (unsigned int i = 0; i < piece_count(result.scene.get()); ++i) held += result.scene->mMeshes[i]->mNumFaces;
  EXPECT_EQ(held, faces);
}

TEST(Cut, WeldedStlIsCutLikeTheSameShapeFromObj)
{
  const std::string dir = scratch_dir("cut_stl");
  const std::string stl = dir + "/figure.stl";
  ASSERT_EQ(aiExportScene(figure(), "stlb", stl.c_str(), 0), AI_SUCCESS);
  Imported imported(stl);
  ASSERT_NE(imported.scene, nullptr);
  // Triangles arrive with corners of their own (only neighbours with equal normals share).
  ASSERT_GT(imported.scene->mMeshes[0]->mNumVertices, 2 * figure()->mMeshes[0]->mNumVertices);
  // Welded by position, the loose corners make the closed surface that the OBJ's shared corners
  // make: as many corners and faces, and no edge with a face on one side only.
  const Mesh from_obj_surface = Util::surface_of(figure()->mMeshes[0]);
  const Mesh from_stl_surface = Util::surface_of(imported.scene->mMeshes[0]);
  ASSERT_EQ(border_halfedges(from_obj_surface), 0u);
  EXPECT_EQ(border_halfedges(from_stl_surface), 0u);
  EXPECT_EQ(from_stl_surface.number_of_vertices(), from_obj_surface.number_of_vertices());
  EXPECT_EQ(from_stl_surface.number_of_faces(), from_obj_surface.number_of_faces());
  const unsigned int from_obj = piece_count(cut(figure(), 12).scene.get());
  const Cut from_stl = cut(imported.scene, 12);
  EXPECT_EQ(piece_count(from_stl.scene.get()), from_obj);
  expect_every_face_in_one_segment(imported.scene->mMeshes[0], from_stl.scene.get());
}

aiMesh* stacked_identical_faces()
{
  FaceList faces(40, std::vector<unsigned int>{0, 1, 2});
  return make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, faces);
}

// A closed box with one more face on one of its edges: three faces meet there.
aiMesh* box_with_fin()
{
  aiMesh* box = box_mesh({0, 0, 0}, {1, 1, 1});
  std::vector<aiVector3D> vertices(box->mVertices, box->mVertices + 8);
  vertices.push_back({0.5f, -1, -1});
  FaceList faces;
  for (unsigned int f = 0; f < 12; ++f) faces.push_back(indices_of(box->mFaces[f]));
  faces.push_back({0, 1, 8});
  delete box;
  return make_mesh(vertices, faces);
}

// Triangles whose three corners stand on one line, as in a file of number formats.
aiMesh* zero_area_triangles()
{
  std::vector<aiVector3D> vertices;
  FaceList faces;
  for (unsigned int k = 0; k < 10; ++k) {
    const float x = static_cast<float>(k);
    vertices.insert(vertices.end(), {{x, 0, 0}, {x + 1, 1, 0}, {x + 2, 2, 0}});
    faces.push_back({3 * k, 3 * k + 1, 3 * k + 2});
  }
  return make_mesh(vertices, faces);
}

aiMesh* box_with_zero_area_face()
{
  aiMesh* box = box_mesh({0, 0, 0}, {1, 1, 1});
  std::vector<aiVector3D> vertices(box->mVertices, box->mVertices + 8);
  vertices.push_back({0.5f, 0, 0});
  FaceList faces;
  for (unsigned int f = 0; f < 12; ++f) faces.push_back(indices_of(box->mFaces[f]));
  faces.push_back({0, 8, 1});
  delete box;
  return make_mesh(vertices, faces);
}

aiMesh* box_with_degenerate_face()
{
  aiMesh* box = box_mesh({0, 0, 0}, {1, 1, 1});
  std::vector<aiVector3D> vertices(box->mVertices, box->mVertices + 8);
  FaceList faces = {{0, 0, 6}};
  for (unsigned int f = 0; f < 12; ++f) faces.push_back(indices_of(box->mFaces[f]));
  delete box;
  return make_mesh(vertices, faces);
}

// The smallest segment's area over the mean segment's.
double smallest_share(const aiScene* cut)
{
  std::vector<double> area(piece_count(cut), 0);
  for (unsigned int i = 0; i < piece_count(cut); ++i) area[i] = mesh_area(cut->mMeshes[i]);
  double total = 0;
  for (double a : area) total += a;
  return *std::min_element(area.begin(), area.end()) / (total / area.size());
}

// A shape to cut at each of some levels.
struct ShapeAtLevels {
  const char* what;
  std::function<aiMesh*()> mesh;
  std::vector<int> levels;
};

// Closed shapes, the sample figure among them: the level sets the count, one piece for each
// level, no piece is a crumb, and the same file and level give the same pieces.
TEST(Cut, LevelPlusTwoPiecesOfAFairSizeEveryTime)
{
  const ShapeAtLevels cases[] = {
      {"the sample figure", [] { return copy_mesh(figure()->mMeshes[0]); }, {0, 5, 10, 15}},
      {"a sphere",
       [] {
         return sphere(3, 1, {0, 0, 0});
       },
       {0, 1, 7, 20}},
      {"a torus", [] { return torus(40, 16); }, {0, 3, 12}},
      {"a cube",
       [] {
         return box_mesh({0, 0, 0}, {1, 1, 1});
       },
       {0, 4, 10}},
  };
  for (const ShapeAtLevels& c : cases) {
    auto s = scene_of(c.mesh());
    for (int level : c.levels) {
      const Cut first = cut(s.get(), level);
      const Cut second = cut(s.get(), level);
      const std::string what = std::string(c.what) + " at level " + std::to_string(level);
      EXPECT_EQ(piece_count(first.scene.get()), static_cast<unsigned int>(level + 2)) << what;
      EXPECT_EQ(first.printed, "Number of segments: " + std::to_string(level + 2) + "\n") << what;
      EXPECT_GE(smallest_share(first.scene.get()), 0.1) << what;
      EXPECT_EQ(segment_of_each_face(s->mMeshes[0], first.scene.get()),
                segment_of_each_face(s->mMeshes[0], second.scene.get()))
          << what;
    }
  }
}

// The one border of two pieces of a capsule: it must go once round the capsule, and all of it
// lie in a slab across the middle two rings of faces thick.
// The lowest and highest the chain runs along z.
std::pair<float, float> heights_of(const Util::BorderChain& chain)
{
  float low = INFINITY, high = -INFINITY;
  for (const aiVector3D& p : chain.points) {
    low = std::min(low, p.z);
    high = std::max(high, p.z);
  }
  return {low, high};
}

// The surface of a capsule of length 8 in rings of `around` quads, and their spacing.
Mesh capsule_surface(unsigned int around, float& spacing)
{
  aiMesh* source = capsule(8, around, &spacing);
  const Mesh mesh = Util::surface_of(source);
  delete source;
  return mesh;
}

void expect_one_ring_round_the_middle(const std::vector<Util::BorderChain>& chains, float spacing,
                                      const std::string& what)
{
  ASSERT_EQ(chains.size(), 1u) << what;
  EXPECT_TRUE(chains[0].closed) << what;
  const auto [low, high] = heights_of(chains[0]);
  EXPECT_LE(high - low, 2.01f * spacing) << what << ": the border is " << (high - low) / spacing << " rings thick";
  EXPECT_LE(std::max(std::fabs(low), std::fabs(high)), 3.01f * spacing)
      << what << ": the border runs from " << low << " to " << high;
}

TEST(Cut, ALongCapsuleFallsInTwoHalvesAlongOneRingRoundItsMiddle)
{
  float spacing = 0;
  auto s = scene_of(capsule(8, 32, &spacing));
  const Cut result = cut(s.get(), 0);
  ASSERT_EQ(piece_count(result.scene.get()), 2u);
  EXPECT_GE(smallest_share(result.scene.get()), 0.8);
  expect_one_ring_round_the_middle(Util::border_chains(Util::triangles_of_cut(result.scene.get())), spacing, "the cut");
}

TEST(Cut, ALargeSurfaceIsCutThroughASimplifiedCopyByTheSameRules)
{
  auto s = scene_of(capsule(8, 128));
  const aiMesh* source = s->mMeshes[0];
  ASSERT_GT(source->mNumFaces, ::Cut::PROXY_ABOVE_FACES);
  const Cut result = cut(s.get(), 5);
  // The library saw the copy, not the surface.
  EXPECT_LT(Util::last_cut_times().segmented_faces, 2 * ::Cut::PROXY_FACES);
  EXPECT_EQ(segment_of_each_face(source, result.scene.get()), segment_of_each_face(source, cut(s.get(), 5).scene.get()))
      << "the same surface gave other pieces";
  EXPECT_EQ(piece_count(result.scene.get()), 7u);
  EXPECT_GE(smallest_share(result.scene.get()), 0.1);
  expect_every_face_in_one_segment(source, result.scene.get());
  const Util::PieceShapes shapes = Util::piece_shapes(Util::triangles_of_cut(result.scene.get()));
  EXPECT_EQ(shapes.pieces_in_patches, 0u);
  EXPECT_LE(shapes.border_ratio(), 1.35) << "over " << shapes.chains << " chains";
}

TEST(Cut, TheSimplifiedCopyStandsWhereTheSurfaceStands)
{
  float spacing = 0;
  auto s = scene_of(capsule(8, 128, &spacing));
  const Mesh full = Util::surface_of(s->mMeshes[0]);
  const Mesh copy = ::Cut::simplified_copy(full, ::Cut::PROXY_FACES);
  EXPECT_GT(copy.number_of_faces(), ::Cut::PROXY_FACES / 2);
  EXPECT_LT(copy.number_of_faces(), 2 * ::Cut::PROXY_FACES);
  std::vector<Point3> centres;
  for (Mesh::Face_index f : full.faces()) {
    const Mesh::Halfedge_index h = full.halfedge(f);
    centres.push_back(
        CGAL::centroid(full.point(full.source(h)), full.point(full.target(h)), full.point(full.target(full.next(h)))));
  }
  const std::vector<std::size_t> nearest = ::Cut::nearest_faces(copy, centres);
  ASSERT_EQ(nearest.size(), full.number_of_faces());
  // Every face of the surface finds a face of the copy right where it is: the copy keeps the
  // shape within a few of the surface's own rings.
  double farthest = 0;
  for (std::size_t k = 0; k < nearest.size(); ++k) {
    ASSERT_LT(nearest[k], copy.number_of_faces());
    const Mesh::Halfedge_index h = copy.halfedge(Mesh::Face_index(static_cast<Mesh::size_type>(nearest[k])));
    const Kernel::Triangle_3 triangle(copy.point(copy.source(h)), copy.point(copy.target(h)),
                                      copy.point(copy.target(copy.next(h))));
    farthest = std::max(farthest, std::sqrt(CGAL::squared_distance(centres[k], triangle)));
  }
  EXPECT_LT(farthest, 3 * spacing);
}

TEST(Cut, SmoothingStraightensASawToothedBorder)
{
  float spacing = 0;
  const Mesh mesh = capsule_surface(32, spacing);
  const ::Cut::FaceGraph graph(mesh);
  // Six teeth round the capsule, four rings deep on either side of the middle.
  std::vector<std::size_t> label;
  for (std::size_t f = 0; f < graph.size(); ++f) {
    const Point3& c = graph.centre(f);
    const double turn = std::atan2(c.y(), c.x()) / (2 * M_PI) * 6;
    const double tooth = 4 * spacing * (4 * std::fabs(turn - std::floor(turn) - 0.5) - 1);
    label.push_back(c.z() > tooth ? 1 : 0);
  }
  const std::vector<std::size_t> before = label;
  const auto toothed = Util::piece_shapes(Util::triangles_of_surface(mesh, label));
  ::Cut::smooth_borders(mesh, graph, label);
  const auto smoothed = Util::triangles_of_surface(mesh, label);
  EXPECT_LT(Util::piece_shapes(smoothed).border_ratio(), toothed.border_ratio());
  expect_one_ring_round_the_middle(Util::border_chains(smoothed), spacing, "the smoothed border");
  std::vector<std::size_t> again = before;
  ::Cut::smooth_borders(mesh, graph, again);
  EXPECT_EQ(again, label) << "the same labels smoothed twice differ";
}

// A flat surface of the unit cells for which `inside(x, y)` holds, x and y from 0 to below
// `width` and `height`, two triangles each: every face has the same area.
aiMesh* flat_cells(unsigned int width, unsigned int height,
                   const std::function<bool(unsigned int, unsigned int)>& inside)
{
  std::vector<aiVector3D> vertices;
  for (unsigned int y = 0; y <= height; ++y) {
    for (unsigned int x = 0; x <= width; ++x) vertices.push_back(aiVector3D(x, y, 0));
  }
  FaceList faces;
  for (unsigned int y = 0; y < height; ++y) {
    for (unsigned int x = 0; x < width; ++x) {
      if (!inside(x, y)) continue;
      const unsigned int corner = y * (width + 1) + x;
      faces.push_back({corner, corner + 1, corner + width + 2});
      faces.push_back({corner, corner + width + 2, corner + width + 1});
    }
  }
  return make_mesh(vertices, faces);
}

// Each piece's area over the mean piece's.
std::vector<double> area_shares(const ::Cut::FaceGraph& graph, const std::vector<std::size_t>& label,
                                std::size_t pieces)
{
  std::vector<double> share(pieces, 0);
  for (std::size_t f = 0; f < graph.size(); ++f) share.at(label[f]) += graph.area(f) * pieces / graph.total_area();
  return share;
}

// Two waves round the capsule, twelve rows of its quads high on either side of the middle: deeper
// than smoothing reaches, so that only laying the border flat takes them out.
std::vector<std::size_t> wavy_halves(const ::Cut::FaceGraph& graph, float spacing)
{
  std::vector<std::size_t> label;
  for (std::size_t f = 0; f < graph.size(); ++f) {
    const Point3& c = graph.centre(f);
    label.push_back(c.z() > 12 * spacing * std::sin(2 * std::atan2(c.y(), c.x())) ? 1 : 0);
  }
  return label;
}

TEST(Cut, FlatteningLaysABorderThatWavesDeeperThanSmoothingReachesFlatRoundTheMiddle)
{
  float spacing = 0;
  const Mesh mesh = capsule_surface(64, spacing);
  const ::Cut::FaceGraph graph(mesh);
  std::vector<std::size_t> smoothed = wavy_halves(graph, spacing);
  ::Cut::smooth_borders(mesh, graph, smoothed);
  const auto still_wavy = Util::border_chains(Util::triangles_of_surface(mesh, smoothed));
  ASSERT_EQ(still_wavy.size(), 1u);
  const auto [low, high] = heights_of(still_wavy[0]);
  EXPECT_GT(high - low, 4 * spacing) << "smoothing alone took the waves out: nothing is left to lay flat";
  std::vector<std::size_t> flat = smoothed;
  ::Cut::flatten_borders(mesh, graph, flat);
  expect_one_ring_round_the_middle(Util::border_chains(Util::triangles_of_surface(mesh, flat)), spacing,
                                   "the border laid flat");
  EXPECT_NEAR(area_shares(graph, flat, 2)[0], 1, 0.05) << "the halves are no longer halves";
  std::vector<std::size_t> again = smoothed;
  ::Cut::flatten_borders(mesh, graph, again);
  EXPECT_EQ(again, flat) << "the same labels laid flat twice differ";
  // A border flat already, a little off the middle, stays where it is.
  std::vector<std::size_t> level;
  for (std::size_t f = 0; f < graph.size(); ++f) level.push_back(graph.centre(f).z() > 3 * spacing ? 1 : 0);
  std::vector<std::size_t> kept = level;
  ::Cut::flatten_borders(mesh, graph, kept);
  EXPECT_EQ(kept, level) << "a flat border moved";
}

// The library can give the right count with specks of one face among its segments, often of the
// same size: each is merged away and the largest piece split instead, not only the first.
TEST(Cut, BalancingTradesAwayEverySpeckOfTheSameSize)
{
  aiMesh* source = flat_cells(10, 10, [](unsigned int, unsigned int) { return true; });
  const Mesh mesh = Util::surface_of(source);
  delete source;
  const ::Cut::FaceGraph graph(mesh);
  struct Case {
    const char* what;
    std::vector<std::size_t> specks;  // faces that are segments of their own
  } cases[] = {
      {"two specks", {37, 150}},
      {"three specks", {5, 77, 190}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> label(graph.size(), 0);
    for (std::size_t k = 0; k < c.specks.size(); ++k) label[c.specks[k]] = k + 1;
    const std::size_t target = c.specks.size() + 1;
    const std::vector<double> share = area_shares(graph, ::Cut::balance(graph, label, target), target);
    EXPECT_GE(*std::min_element(share.begin(), share.end()), ::Cut::CRUMB) << c.what;
  }
}

// A square with a long strip standing out of it, like a tail: the strip takes more than half the way
// between the two ends farthest apart but an eighth of the area. Split in two, the square is cut
// across, not the strip, and the smaller half is not a crumb of the strip's tip.
TEST(Cut, ASplitLeavesALongThinLimbWithTheRest)
{
  aiMesh* source = flat_cells(64, 24, [](unsigned int x, unsigned int y) { return x < 24 || (y >= 11 && y < 13); });
  const Mesh mesh = Util::surface_of(source);
  delete source;
  const ::Cut::FaceGraph graph(mesh);
  const std::vector<std::size_t> label = ::Cut::balance(graph, std::vector<std::size_t>(graph.size(), 0), 2);
  const std::vector<double> share = area_shares(graph, label, 2);
  EXPECT_GT(*std::min_element(share.begin(), share.end()), 0.25);
  // Where the strip meets the square, at its middle, both sides of the strip's first cell.
  const std::vector<Point3> centres = graph.centres();
  std::size_t strip_root = graph.size(), strip_tip = graph.size();
  for (std::size_t f = 0; f < graph.size(); ++f) {
    if (std::fabs(centres[f].y() - 12) < 1 && std::fabs(centres[f].x() - 24.5) < 0.5) strip_root = f;
    if (std::fabs(centres[f].y() - 12) < 1 && std::fabs(centres[f].x() - 63.5) < 0.5) strip_tip = f;
  }
  ASSERT_LT(strip_root, graph.size());
  ASSERT_LT(strip_tip, graph.size());
  EXPECT_EQ(label[strip_root], label[strip_tip]) << "the border crosses the strip";
}

// Where the library's segments are split or merged to reach the count, the borders still run
// smoothly, and every piece is one patch: figures measured on shapes of one surface.
TEST(Cut, BordersRunSmoothlyAndEveryPieceIsOnePatch)
{
  const ShapeAtLevels cases[] = {
      {"the sample figure", [] { return copy_mesh(figure()->mMeshes[0]); }, {3, 8, 12, 19}},
      {"a capsule", [] { return capsule(8, 32); }, {2, 9}},
      {"a torus", [] { return torus(40, 16); }, {3, 12}},
      {"a sphere",
       [] {
         return sphere(3, 1, {0, 0, 0});
       },
       {7}},
  };
  for (const ShapeAtLevels& c : cases) {
    auto s = scene_of(c.mesh());
    for (int level : c.levels) {
      const std::string what = std::string(c.what) + " at level " + std::to_string(level);
      const Util::PieceShapes shapes = Util::piece_shapes(Util::triangles_of_cut(cut(s.get(), level).scene.get()));
      ASSERT_EQ(shapes.surfaces, 1u) << what;
      EXPECT_LE(shapes.border_ratio(), 1.35) << what << " over " << shapes.chains << " chains";
      EXPECT_EQ(shapes.pieces_in_patches, 0u) << what;
    }
  }
}

TEST(Cut, AShellTooSmallToBeAPieceJoinsTheNearestPiece)
{
  // One mesh: a sphere, and far off a speck of a sphere a hundredth of its size.
  aiMesh* big = sphere(2, 1, {0, 0, 0});
  aiMesh* speck = sphere(1, 0.01f, {3, 0, 0});
  std::vector<aiVector3D> vertices(big->mVertices, big->mVertices + big->mNumVertices);
  vertices.insert(vertices.end(), speck->mVertices, speck->mVertices + speck->mNumVertices);
  FaceList faces;
  for (unsigned int f = 0; f < big->mNumFaces; ++f) faces.push_back(indices_of(big->mFaces[f]));
  for (unsigned int f = 0; f < speck->mNumFaces; ++f) {
    std::vector<unsigned int> face = indices_of(speck->mFaces[f]);
    for (unsigned int& i : face) i += big->mNumVertices;
    faces.push_back(face);
  }
  delete big;
  delete speck;
  auto s = scene_of(make_mesh(vertices, faces));
  const Cut result = cut(s.get(), 0);
  EXPECT_EQ(piece_count(result.scene.get()), 2u);
  EXPECT_GE(smallest_share(result.scene.get()), 0.1);
  expect_every_face_in_one_segment(s->mMeshes[0], result.scene.get());
}

// A capsule with corners that are not numbers, as a broken file can hold.
aiMesh* capsule_with_corners_not_numbers()
{
  aiMesh* mesh = capsule(8, 16);
  mesh->mVertices[5].x = NAN;
  mesh->mVertices[40].y = INFINITY;
  return mesh;
}

TEST(Cut, SmallAndBrokenMeshesNeverHangAndLoseNoFace)
{
  struct Case {
    const char* what;
    aiMesh* (*mesh)();
    int level;
    unsigned int pieces;
  } cases[] = {
      {"an icosahedron", icosahedron, 0, 2},
      {"an icosahedron at level 11", icosahedron, 11, 13},
      // The surface holds one of the copies: the faces are cut in their stored order.
      {"identical faces stacked", stacked_identical_faces, 2, 4},
      {"a non-manifold edge", box_with_fin, 2, 4},
      {"a degenerate face", box_with_degenerate_face, 2, 4},
      // No triangle of any area: cut in the order of the faces.
      {"zero-area triangles", zero_area_triangles, 0, 2},
      {"zero-area triangles at level 3", zero_area_triangles, 3, 5},
      {"a zero-area face among good ones", box_with_zero_area_face, 0, 2},
      {"a zero-area face among good ones at level 3", box_with_zero_area_face, 3, 5},
      {"corners that are not numbers", capsule_with_corners_not_numbers, 3, 5},
      // Fewer faces than level + 2: one piece per face.
      {"a cube at a level beyond its faces",
       [] {
         return box_mesh({0, 0, 0}, {1, 1, 1});
       },
       40, 12},
  };
  for (const Case& c : cases) {
    aiMesh* mesh = c.mesh();
    auto s = scene_of(mesh);
    const Cut result = cut(s.get(), c.level);
    EXPECT_EQ(piece_count(result.scene.get()), c.pieces) << c.what;
    unsigned int faces = 0;
    for (unsigned int i = 0; i < piece_count(result.scene.get()); ++i) faces += result.scene->mMeshes[i]->mNumFaces;
    EXPECT_EQ(faces, mesh->mNumFaces) << c.what;
    expect_every_face_in_one_segment(mesh, result.scene.get());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cut_outcome_fault(s.get(), c.level), "") << c.what;
    ::testing::internal::GetCapturedStdout();
  }
}

aiMesh* cube_with_corner(const aiVector3D& corner)
{
  aiMesh* cube = box_mesh({0, 0, 0}, {1, 1, 1});
  cube->mVertices[6] = corner;
  return cube;
}

// Meshes that the cut's fuzz target (tests/fuzz) found breaking the cut, each with what it broke:
// now each is cut by the rules or refused as the game refuses models.
TEST(Cut, MeshesFoundByFuzzingAreCutByTheRules)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<aiMesh*()> mesh;
    int level;
  } cases[] = {
      {"a corner that is not a number: the library's graph cut never ended",
       [nan] {
         return cube_with_corner({nan, 1, 1});
       },
       4},
      {"a corner at infinity: the rays failed the library's assertions, then a split found no part of any area",
       [infinity] {
         return cube_with_corner({infinity, 1, 1});
       },
       4},
      {"two triangles sharing a corner and no edge: the library's graph cut read an edge weight that is not there",
       [] {
         return make_mesh({{-1, 2, -0.5f}, {0.5f, 0.5f, 2}, {0.5f, 2, -0.5f}, {-1, -0.5f, -1}, {-1, -1, -1}},
                          {{0, 1, 2}, {3, 2, 4}});
       },
       21},
      {"a corner at minus infinity on a face of two corners: the adjacency's grid took an infinite box",
       [infinity] {
         return make_mesh({{-infinity, -infinity, -1}, {2, 1e30f, 1e30f}}, {{0, 0, 1}});
       },
       0},
      {"four large slanted faces: the adjacency spread each over most cells of its grid",
       [] {
         return make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
       },
       0},
  };
  for (const Case& c : cases) {
    aiNode* root = make_node("root", {});
    add_child(root, make_node("mesh", {0}));
    auto s = make_scene(root, {c.mesh()});
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cut_outcome_fault(s.get(), c.level), "") << c.what;
    ::testing::internal::GetCapturedStdout();
  }
}

TEST(Cut, NoPolygonMeansNoMesh)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("lines", {0}));
  auto lines = make_scene(root, {make_mesh({{0, 0, 0}, {1, 0, 0}}, {{0, 1}})});
  EXPECT_THROW(Util::cut(lines.get(), 1), const char*);
  auto empty = make_scene(make_node("root", {}), {});
  try {
    Util::cut(empty.get(), 1);
    ADD_FAILURE() << "a scene without meshes was cut";
  } catch (const char* message) {
    EXPECT_STREQ(message, "No Mesh Found");
  }
}

}  // namespace
