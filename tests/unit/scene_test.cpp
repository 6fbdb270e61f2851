// The scene-graph walk, the boxes, and what a freshly built piece knows of itself.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures.h"
#include "pieces/bounds.h"
#include "pieces/pieces.h"
#include "shell/state.h"

namespace {

// Checks how a scene graph turns into pieces, boxes and scales. Each test builds a small graph in
// memory and hands its root and meshes to make_scene. The SceneWalk tests then run load_model and
// read the global pieces, which is why their fixture resets the game first; the Boxes tests only
// pass the scene to Util functions and compare the results with numbers worked out from box
// corners and node translations.
const aiVector3D EMPTY_MIN(1e10f, 1e10f, 1e10f);
// An inverted box: the minimum starts far above and the maximum far below any coordinate used
// here, so the first vertex replaces both, and a box still holding these values met no vertex.
const aiVector3D EMPTY_MAX(-1e10f, -1e10f, -1e10f);

Point3 P(double x, double y, double z)
{
  return Point3(x, y, z);
}

// root -> A(mesh 0) -> {A1(mesh 1), A2(group) -> A2a(mesh 2)}, B(mesh 3)
std::unique_ptr<aiScene> tree_scene(aiNode* root)
{
  aiNode* a = add_child(root, make_node("A", {0}));
  add_child(a, make_node("A1", {1}));
  aiNode* a2 = add_child(a, make_node("A2", {}));
  add_child(a2, make_node("A2a", {2}));
  add_child(root, make_node("B", {3}));
  return make_scene(root, {box_mesh({0, 0, 0}, {1, 1, 1}), box_mesh({1, 0, 0}, {2, 1, 1}),
                           box_mesh({2, 0, 0}, {3, 1, 1}), box_mesh({3, 0, 0}, {4, 1, 1})});
}

class SceneWalk : public ::testing::Test {
 protected:
  void SetUp() override { reset_game(); }
};

TEST_F(SceneWalk, IdsFollowDepthFirstPreOrderAndOnlyNodesWithMeshesArePieces)
{
  auto s = tree_scene(make_node("root", {}));
  load_model(s.get());
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(count_pieces(s.get()), 4u);
  // A, A1, A2a, B: the group A2 draws nothing and is no piece.
  const int held_mesh[] = {0, 1, 2, 3};
  for (int k = 0; k < 4; ++k) {
    // Ids start at 1 while the vector starts at 0: A2a is pieces[2] with id 3.
    EXPECT_EQ(pieces[k]->id, k + 1);
    for (unsigned int m = 0; m < 4; ++m) EXPECT_EQ(pieces[k]->holds_mesh(m), static_cast<int>(m) == held_mesh[k]);
  }
}

TEST_F(SceneWalk, RootHoldingMeshesIsTheFirstPiece)
{
  auto s = tree_scene(make_node("root", {3}));
  load_model(s.get());
  // Five pieces come from four meshes: mesh 3 is held by the root and again by B, and A moves from
  // index 0 to 1.
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(count_pieces(s.get()), 5u);
  EXPECT_TRUE(pieces[0]->holds_mesh(3));
  EXPECT_TRUE(pieces[1]->holds_mesh(0));
}

TEST_F(SceneWalk, EmptyNodesDoNotCountTowardsTheLimit)
{
  // Two boxes under 300 empty groups: 2 pieces.
  aiNode* root = make_node("root", {});
  aiNode* parent = root;
  for (int k = 0; k < 300; ++k) parent = add_child(parent, make_node("group", {}));
  // This node lies 301 levels below the root yet comes before "second", since the walk finishes
  // the root's first child before turning to the next.
  add_child(parent, make_node("first", {0}));
  add_child(root, make_node("second", {1}));
  auto s = make_scene(root, {box_mesh({0, 0, 0}, {1, 1, 1}), box_mesh({1, 0, 0}, {2, 1, 1})});
  EXPECT_EQ(count_pieces(s.get()), 2u);
  load_model(s.get());
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces[0]->holds_mesh(0));
  EXPECT_TRUE(pieces[1]->holds_mesh(1));
}

TEST_F(SceneWalk, AChainOfNodesDeeperThanTheStackIsWalkedAndMeasured)
{
  // Deeper than a walk that recursed could go on the stack. (The import library's own steps walk
  // a file's graph by recursion too: this is the game's part.)
  aiNode* root = make_node("root", {});
  aiNode* parent = root;
  for (int k = 0; k < 150000; ++k) parent = add_child(parent, make_node("group", {}, translation(0.001f, 0, 0)));
  add_child(parent, make_node("box", {0}));
  auto s = make_scene(root, {box_mesh({0, 0, 0}, {1, 1, 1})});
  EXPECT_EQ(count_pieces(s.get()), 1u);
  aiVector3D min, max;
  Util::get_bounding_box(s.get(), &min, &max);
  EXPECT_NEAR(min.x, 150, 0.1);
  load_model(s.get());
  ASSERT_EQ(pieces.size(), 1u);
  // The box is 1 wide, so its middle is min.x + 0.5. Starting from the measured min.x instead of
  // 150 keeps the rounding gathered over 150000 additions out of this comparison.
  EXPECT_NEAR(pieces[0]->center().x(), (min.x + 0.5) * Util::scene_scale(s.get()), 1e-3);
  reset_game();
  // The import library frees a node's children by recursion: take the chain apart first.
  std::vector<aiNode*> chain;
  // Collects the whole chain, box node included, before anything is changed: the loop finds its
  // way by the child counts that are cleared next.
  for (aiNode* node = root->mChildren[0]; node; node = node->mNumChildren ? node->mChildren[0] : nullptr) {
    chain.push_back(node);
  }
  for (aiNode* node : chain) node->mNumChildren = 0;
  // The scene still owns the root and deletes it at the end of the test; with a child count left
  // at 1 it would delete the first group a second time.
  root->mNumChildren = 0;
  for (aiNode* node : chain) delete node;
}

TEST_F(SceneWalk, NodesListingTheSameMeshBothHoldIt)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("first", {0}));
  add_child(root, make_node("second", {0}));
  auto s = make_scene(root, {box_mesh({0, 0, 0}, {1, 1, 1})});
  load_model(s.get());
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces[0]->holds_mesh(0));
  EXPECT_TRUE(pieces[1]->holds_mesh(0));
}

TEST(Boxes, SceneBoxAppliesTheRootTransformationAndCountsUnusedVertices)
{
  // The vertex at (5, 5, 5) belongs to no face.
  aiMesh* mesh = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {5, 5, 5}}, {{0, 1, 2}});
  aiNode* root = make_node("root", {0}, translation(10, 0, 0));
  auto s = make_scene(root, {mesh});
  aiVector3D min, max;
  Util::get_bounding_box(s.get(), &min, &max);
  EXPECT_EQ(min, aiVector3D(10, 0, 0));
  EXPECT_EQ(max, aiVector3D(15, 5, 5));

  aiVector3D vmin = EMPTY_MIN, vmax = EMPTY_MAX;
  aiMatrix4x4 trafo;
  // The identity stands for what lies above the root; the node's own translation is applied
  // inside. Only vertices used by a face count here, so the maximum is (1, 2, 0) moved to (11, 2,
  // 0).
  Util::get_bounding_box_for_node(s.get(), root, &vmin, &vmax, &trafo);
  EXPECT_EQ(vmin, aiVector3D(10, 0, 0));
  EXPECT_EQ(vmax, aiVector3D(11, 2, 0));
}

TEST(Boxes, NodeBoxUsesTheCallersTransformationAndRestoresIt)
{
  aiNode* root = make_node("root", {});
  aiNode* group = add_child(root, make_node("group", {}, translation(0, 3, 0)));
  aiNode* leaf = add_child(group, make_node("leaf", {0}, translation(1, 0, 0)));
  auto s = make_scene(root, {box_mesh({0, 0, 0}, {1, 1, 1})});

  // The caller passes the transformation accumulated down to the leaf's parent. The leaf adds its
  // own (1, 0, 0), so the unit box starts at (1, 3, 0).
  aiMatrix4x4 trafo = translation(0, 3, 0);
  const aiMatrix4x4 before = trafo;
  aiVector3D vmin = EMPTY_MIN, vmax = EMPTY_MAX;
  Util::get_bounding_box_for_node(s.get(), leaf, &vmin, &vmax, &trafo);
  EXPECT_EQ(vmin, aiVector3D(1, 3, 0));
  EXPECT_EQ(vmax, aiVector3D(2, 4, 1));
  EXPECT_EQ(trafo, before);

  // A group whose children hold all the geometry adds nothing of its own.
  aiVector3D gmin = EMPTY_MIN, gmax = EMPTY_MAX;
  Util::get_bounding_box_for_node(s.get(), group, &gmin, &gmax, &trafo);
  EXPECT_EQ(gmin, EMPTY_MIN);
  EXPECT_EQ(gmax, EMPTY_MAX);
}

TEST(Boxes, SceneBoxCountsOneMeshAtEveryPlaceItIsListed)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("here", {0}));
  add_child(root, make_node("there", {0}, translation(0, 0, 7)));
  add_child(root, make_node("here again", {0}));
  auto s = make_scene(root, {box_mesh({0, 0, 0}, {1, 1, 1})});
  aiVector3D min, max;
  Util::get_bounding_box(s.get(), &min, &max);
  EXPECT_EQ(min, aiVector3D(0, 0, 0));
  EXPECT_EQ(max, aiVector3D(1, 1, 8));
}

TEST(Boxes, SceneScaleIsZeroWhenTheSceneHasNoExtent)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("point", {0}));
  // Two equal vertices give a box of size 0, for which the scale is 0 rather than one divided by
  // zero.
  auto single_point = make_scene(root, {make_mesh({{1, 1, 1}, {1, 1, 1}}, {{0, 1}})});
  EXPECT_EQ(Util::scene_scale(single_point.get()), 0.0f);

  auto no_vertex = make_scene(make_node("root", {}), {});
  EXPECT_EQ(Util::scene_scale(no_vertex.get()), 0.0f);

  aiNode* root2 = make_node("root", {});
  add_child(root2, make_node("box", {0}));
  auto box = make_scene(root2, {box_mesh({0, 0, 0}, {2, 1, 1})});
  EXPECT_EQ(Util::scene_scale(box.get()), 0.5f);
}

TEST_F(SceneWalk, PieceScaleRadiusAndCentre)
{
  // The scene is 2 wide; the small piece is 1 x 0.5 x 0.25.
  aiNode* root = make_node("root", {});
  add_child(root, make_node("big", {0}));
  add_child(root, make_node("small", {1}));
  auto s = make_scene(root, {box_mesh({-1, 0, 0}, {1, 1, 1}), box_mesh({0, 0, 0}, {1, 0.5f, 0.25f})});
  load_model(s.get());
  const Model& small = *pieces[1];
  EXPECT_FLOAT_EQ(small.scale, 0.5f);
  EXPECT_FLOAT_EQ(pieces[0]->scale, 0.5f);
  EXPECT_FLOAT_EQ(small.radius, 0.5f);
  EXPECT_EQ(small.bound, aiVector3D(1, 0.5f, 0.25f));
  // The middle of the unscaled box, (0.5, 0.25, 0.125), times the scale 0.5; bound stays unscaled.
  EXPECT_EQ(small.center(), P(0.25, 0.125, 0.0625));
  // The offset is added after scaling: 0.25 + 1 gives 1.25, so offsets are in scaled units.
  pieces[1]->offset = aiVector3D(1, 0, 0);
  EXPECT_EQ(small.center(), P(1.25, 0.125, 0.0625));
}

TEST_F(SceneWalk, NodeOwnTransformationPlacesItsPiece)
{
  // A child translated by (2, 0, 0) and turned a quarter about z, under a group moved up by 1.
  aiMatrix4x4 turn;
  aiMatrix4x4::RotationZ(static_cast<float>(M_PI / 2), turn);
  aiNode* root = make_node("root", {});
  aiNode* group = add_child(root, make_node("group", {}, translation(0, 1, 0)));
  // The right-hand factor acts first: the box is turned about the origin and only then moved. In
  // the other order the translation would be turned too, into (0, 2, 0).
  add_child(group, make_node("turned", {0}, translation(2, 0, 0) * turn));
  auto s = make_scene(root, {box_mesh({0, 0, 0}, {1, 2, 1})});
  load_model(s.get());
  const Model& turned = *pieces[0];
  // The box (0..1, 0..2) turned a quarter becomes (-2..0, 0..1), then moves to (0..2, 1..2).
  const double scale = turned.scale;
  // Sizes are taken along the scene's axes after the turn, so the mesh's 1 by 2 has become 2 by 1.
  EXPECT_FLOAT_EQ(turned.bound.x, 2);
  EXPECT_FLOAT_EQ(turned.bound.y, 1);
  EXPECT_NEAR(turned.center().x(), 1 * scale, 1e-6);
  EXPECT_NEAR(turned.center().y(), 1.5 * scale, 1e-6);
  EXPECT_NEAR(turned.center().z(), 0.5 * scale, 1e-6);
}

}  // namespace
