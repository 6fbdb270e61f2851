// Which pieces touch, whether two stand aligned, and how one absorbs another.

#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "play/hint.h"
#include "play/rules.h"
#include "shell/state.h"

namespace {

class Pieces : public ::testing::Test {
 protected:
  void SetUp() override { reset_game(); }

  // One piece per listed node; every node is a child of the root.
  void build(const std::vector<std::vector<unsigned int>>& node_meshes, const std::vector<aiMesh*>& meshes,
             const std::vector<aiMatrix4x4>& transforms = {})
  {
    aiNode* root = make_node("root", {});
    for (size_t i = 0; i < node_meshes.size(); ++i) {
      add_child(root, make_node("piece", node_meshes[i], i < transforms.size() ? transforms[i] : aiMatrix4x4()));
    }
    scene_ = make_scene(root, meshes);
    scene = scene_.get();
    load_model(scene);
    build_adjacent();
  }

  // Boxes in a row along x, each touching the next; `gap` after box `gap_after` breaks the row.
  void build_row(int count, int gap_after = -1)
  {
    std::vector<aiMesh*> meshes;
    std::vector<std::vector<unsigned int>> nodes;
    float x = 0;
    for (int i = 0; i < count; ++i) {
      meshes.push_back(box_mesh({x, 0, 0}, {x + 1, 1, 1}));
      nodes.push_back({static_cast<unsigned int>(i)});
      x += i == gap_after ? 2 : 1;
    }
    build(nodes, meshes);
  }

  bool pairwise(int i, int j) const { return pieces[i]->adjacent(*pieces[j]); }

  std::unique_ptr<aiScene> scene_;
};

std::string captured_alignment(const Model& a, const Model& b, bool* result)
{
  ::testing::internal::CaptureStdout();
  *result = a.mergable(b);
  fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

void expect_near(const Point3& actual, const Point3& expected)
{
  EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
  EXPECT_NEAR(actual.z(), expected.z(), 1e-6);
}

aiMesh* triangle(const aiVector3D& a, const aiVector3D& b, const aiVector3D& c)
{
  return make_mesh({a, b, c}, {{0, 1, 2}});
}

TEST_F(Pieces, AdjacencyCases)
{
  struct Case {
    const char* what;
    std::vector<std::vector<unsigned int>> nodes;
    std::vector<aiMesh*> meshes;
    std::vector<aiMatrix4x4> transforms;
    bool adjacent;
  };
  const aiVector3D o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), far(9, 9, 9);
  std::vector<Case> cases;
  cases.push_back({"a shared mesh", {{0}, {0}}, {triangle(o, x, y)}, {}, true});
  cases.push_back({"a shared corner", {{0}, {1}}, {triangle(o, x, y), triangle(x, far, far + y)}, {}, true});
  cases.push_back({"positions shared only inside one piece",
                   {{0, 1}, {2}},
                   {triangle(o, x, y), triangle(o, far, far + x), triangle(far + y, far + x + y, far + x + x)},
                   {},
                   false});
  cases.push_back({"same stored coordinates, placed apart",
                   {{0}, {1}},
                   {triangle(o, x, y), triangle(o, far, far + x)},
                   {aiMatrix4x4(), translation(50, 0, 0)},
                   false});
  cases.push_back({"touching only once placed",
                   {{0}, {1}},
                   {triangle(o, x, y), triangle(far, far + x, far + y)},
                   {aiMatrix4x4(), translation(-9, -9, -9)},
                   true});
  // Parts modelled apart: a small box standing on a big one, without a common vertex. The model
  // is 4 units tall, so surfaces within 0.004 touch.
  const aiVector3D big_min(0, 0, 0), big_max(3, 1, 3), small_min(1, 1, 1), small_max(2, 4, 2);
  cases.push_back({"standing on another part's face",
                   {{0}, {1}},
                   {box_mesh(big_min, big_max), box_mesh(small_min, small_max)},
                   {},
                   true});
  cases.push_back({"a hair above another part's face",
                   {{0}, {1}},
                   {box_mesh(big_min, big_max), box_mesh(small_min, small_max)},
                   {aiMatrix4x4(), translation(0, 0.003f, 0)},
                   true});
  // Moved by less than a hundredth, which the import library's own identity test lets pass.
  cases.push_back({"a small gap above another part's face",
                   {{0}, {1}},
                   {box_mesh(big_min, big_max), box_mesh(small_min, small_max)},
                   {aiMatrix4x4(), translation(0, 0.008f, 0)},
                   false});
  cases.push_back({"a clear gap above another part's face",
                   {{0}, {1}},
                   {box_mesh(big_min, big_max), box_mesh(small_min, small_max)},
                   {aiMatrix4x4(), translation(0, 0.05f, 0)},
                   false});
  cases.push_back({"a post through a plate, no corner near the other part",
                   {{0}, {1}},
                   {box_mesh({-2, 0, -2}, {2, 0.2f, 2}), box_mesh({-0.1f, -2, -0.1f}, {0.1f, 2, 0.1f})},
                   {},
                   true});
  cases.push_back(
      {"a segment grazing a triangle's edge",
       {{0}, {1}},
       {triangle(o, x * 4.0f, y * 4.0f), make_mesh({aiVector3D(2, 2.001f, -1), aiVector3D(2, 2.001f, 1)}, {{0, 1}})},
       {},
       true});
  cases.push_back({"a point beside a triangle",
                   {{0}, {1}},
                   {triangle(o, x * 4.0f, y * 4.0f), make_mesh({aiVector3D(1, 1, 0.5f)}, {{0}})},
                   {},
                   false});
  cases.push_back({"negative zero meets zero",
                   {{0}, {1}},
                   {triangle(o, x, y), triangle(aiVector3D(-0.0f, 0, -0.0f), far, far + x)},
                   {},
                   true});
  for (Case& c : cases) {
    SetUp();
    build(c.nodes, c.meshes, c.transforms);
    EXPECT_EQ(pairwise(0, 1), c.adjacent) << c.what;
    EXPECT_EQ(pairwise(1, 0), c.adjacent) << c.what;
    EXPECT_EQ(adjacent[0][1], c.adjacent) << c.what;
    EXPECT_EQ(adjacent[1][0], c.adjacent) << c.what;
    EXPECT_FALSE(adjacent[0][0]) << c.what;
  }
}

// Meshes on a coarse grid, so that positions often repeat; nodes holding none, one or several
// meshes, and meshes held twice.
TEST_F(Pieces, OneSortMatchesThePairwiseDefinitionOnRandomScenes)
{
  for (unsigned int seed = 1; seed <= 20; ++seed) {
    SetUp();
    std::mt19937 random(seed);
    auto coordinate = [&random] { return static_cast<float>(std::uniform_int_distribution<int>(0, 6)(random)); };
    std::vector<aiMesh*> meshes;
    const int mesh_count = 3 + seed % 12;
    for (int m = 0; m < mesh_count; ++m) {
      std::vector<aiVector3D> vertices;
      FaceList faces;
      const int triangles = 1 + random() % 4;
      for (int t = 0; t < triangles; ++t) {
        for (int c = 0; c < 3; ++c) vertices.push_back(aiVector3D(coordinate(), coordinate(), coordinate() + 10 * m));
        faces.push_back({3u * t, 3u * t + 1, 3u * t + 2});
      }
      // Some meshes reach down into their neighbour's layer.
      if (m > 0 && random() % 2) vertices[0].z -= 10;
      meshes.push_back(make_mesh(vertices, faces));
    }
    std::vector<std::vector<unsigned int>> nodes;
    const int node_count = 2 + random() % 14;
    for (int n = 0; n < node_count; ++n) {
      std::vector<unsigned int> held;
      const int holds = random() % 3;
      for (int h = 0; h < holds; ++h) held.push_back(random() % mesh_count);
      nodes.push_back(held);
    }
    build(nodes, meshes);
    const int n = static_cast<int>(pieces.size());
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        EXPECT_EQ(adjacent[i][j], i != j && pairwise(i, j)) << "seed " << seed << " pieces " << i << ", " << j;
      }
    }
  }
}

TEST_F(Pieces, AlignedInPlace)
{
  build_row(2);
  bool mergable = false;
  EXPECT_EQ(captured_alignment(*pieces[0], *pieces[1], &mergable), "disp=0.00\ncos=1.00\n");
  EXPECT_TRUE(mergable);
  // Moved together by the same offset: still aligned.
  pieces[0]->offset = pieces[1]->offset = aiVector3D(3, -2, 1);
  EXPECT_EQ(captured_alignment(*pieces[1], *pieces[0], &mergable), "disp=0.00\ncos=1.00\n");
  EXPECT_TRUE(mergable);
}

TEST_F(Pieces, ANestedPieceJoinsInPlaceButNotMovedAway)
{
  // The inner box's centre is the outer one's: there is no direction between them to compare.
  build({{0}, {1}}, {box_mesh({0, 0, 0}, {1, 1, 1}), box_mesh({0.25f, 0.25f, 0.25f}, {0.75f, 0.75f, 0.75f})});
  bool mergable = false;
  captured_alignment(*pieces[0], *pieces[1], &mergable);
  EXPECT_TRUE(mergable);
  pieces[1]->offset = aiVector3D(0.5f, 0, 0);
  captured_alignment(*pieces[0], *pieces[1], &mergable);
  EXPECT_FALSE(mergable);
}

// Two unit boxes side by side at scale 1/2: their centres stand half a unit apart along x. A
// piece joins when the square of that distance is off by at most 0.1 and the direction by at most
// 60 degrees: moved straight out by d, (0.5 + d)^2 - 0.25 <= 0.1, so d <= 0.0916; straight in,
// d <= 0.1127; sideways by s, s^2 <= 0.1, so s <= 0.3162 (the direction is then 32 degrees off).
TEST_F(Pieces, JoinsWithinTheToleranceAndMissesJustBeyond)
{
  struct Case {
    const char* what;
    aiVector3D moved;  // the right box's offset
    bool joins;
  } cases[] = {
      {"out, just inside", {0.09f, 0, 0}, true},      {"out, just beyond", {0.094f, 0, 0}, false},
      {"in, just inside", {-0.11f, 0, 0}, true},      {"in, just beyond", {-0.115f, 0, 0}, false},
      {"sideways, just inside", {0, 0.31f, 0}, true}, {"sideways, just beyond", {0, 0.322f, 0}, false},
      {"up and out, inside", {0.03f, 0, 0.2f}, true}, {"up and out, beyond", {0.06f, 0, 0.3f}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    build_row(2);
    pieces[1]->offset = c.moved;
    bool mergable = !c.joins;
    captured_alignment(*pieces[0], *pieces[1], &mergable);
    EXPECT_EQ(mergable, c.joins) << c.what;
    captured_alignment(*pieces[1], *pieces[0], &mergable);
    EXPECT_EQ(mergable, c.joins) << c.what << ", seen from the other piece";
  }
}

TEST_F(Pieces, MisplacedNeighboursAreRejected)
{
  struct Case {
    const char* what;
    aiVector3D offset;  // of the right box
    const char* lines;
  } cases[] = {
      // Centres half a unit apart at scale 1/2, then a unit: 0.25 - 1.0; no second line.
      {"moved straight away", aiVector3D(0.5f, 0, 0), "disp=-0.75\n"},
      // Swung over to the left of the left box, at the same distance.
      {"on the far side", aiVector3D(-1, 0, 0), "disp=0.00\ncos=-1.00\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    build_row(2);
    pieces[1]->offset = c.offset;
    bool mergable = true;
    EXPECT_EQ(captured_alignment(*pieces[0], *pieces[1], &mergable), c.lines) << c.what;
    EXPECT_FALSE(mergable) << c.what;
  }
}

TEST_F(Pieces, MergeTakesMeshesAndWidensTheBox)
{
  build_row(3);
  const float scale = pieces[0]->scale;
  pieces[0]->offset = aiVector3D(0.5f, 0, 0);
  pieces[0]->merge(*pieces[1]);
  EXPECT_TRUE(pieces[0]->holds_mesh(0));
  EXPECT_TRUE(pieces[0]->holds_mesh(1));
  EXPECT_FALSE(pieces[1]->holds_any_mesh());
  EXPECT_EQ(pieces[0]->bound, aiVector3D(2, 1, 1));
  EXPECT_FLOAT_EQ(pieces[0]->radius, 2 * scale);
  expect_near(pieces[0]->center(), Point3(0.5 + 1 * scale, 0.5 * scale, 0.5 * scale));
  EXPECT_EQ(pieces[0]->offset, aiVector3D(0.5f, 0, 0));
  // The absorbed piece keeps its own box and place.
  EXPECT_EQ(pieces[1]->bound, aiVector3D(1, 1, 1));
  expect_near(pieces[1]->center(), Point3(1.5 * scale, 0.5 * scale, 0.5 * scale));
}

TEST_F(Pieces, MergeOfAMeshHeldByBoth)
{
  build({{0}, {0, 1}}, {box_mesh({0, 0, 0}, {1, 1, 1}), box_mesh({1, 0, 0}, {2, 1, 1})});
  pieces[0]->merge(*pieces[1]);
  EXPECT_EQ(pieces[0]->parts().size(), 2u);
  EXPECT_TRUE(pieces[0]->holds_mesh(0));
  EXPECT_TRUE(pieces[0]->holds_mesh(1));
  EXPECT_FALSE(pieces[1]->holds_any_mesh());
}

TEST_F(Pieces, MergeKeepsEveryPlacementOfAMeshDrawnTwice)
{
  build({{0}, {0}}, {box_mesh({0, 0, 0}, {1, 1, 1})}, {aiMatrix4x4(), translation(1, 0, 0)});
  pieces[0]->merge(*pieces[1]);
  ASSERT_EQ(pieces[0]->parts().size(), 2u);
  EXPECT_EQ(pieces[0]->parts()[0].placement, aiMatrix4x4());
  EXPECT_EQ(pieces[0]->parts()[1].placement, translation(1, 0, 0));
}

// Where the piece draws scene point v: offset + scale (c + R (v - c)), c its box centre.
Point3 drawn_at(const Model& m, const aiVector3D& v)
{
  const Point3 centre = m.center();
  const Vector3 c = (centre - Point3(m.offset.x, m.offset.y, m.offset.z)) / m.scale;
  const Quaternion<Kernel> q = rotationToQuaternion(m.rotation);
  const Quaternion<Kernel> conjugate(q.scalar, -q.vector);
  const Vector3 turned = (q * Quaternion<Kernel>(0, Vector3(v.x, v.y, v.z) - c) * conjugate).vector;
  return centre + turned * m.scale;
}

TEST_F(Pieces, TurnedAbsorberStaysWhereItIsDrawn)
{
  // A unit box that absorbs a neighbour twice its width, after being turned 1.1 rad.
  build({{0}, {1}}, {box_mesh({0, 0, 0}, {1, 1, 1}), box_mesh({1, 0, 0}, {3, 1, 1})});
  Model& absorber = *pieces[0];
  absorber.rotation = Rotation3(Vector3(0.3, 1, 0.2), 1.1);
  absorber.offset = aiVector3D(0.2f, -0.1f, 0.4f);
  const std::vector<aiVector3D> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0.5f}};
  std::vector<Point3> before;
  for (const aiVector3D& v : corners) before.push_back(drawn_at(absorber, v));
  absorber.merge(*pieces[1]);
  const double model_size = 1 / absorber.scale;
  for (size_t k = 0; k < corners.size(); ++k) {
    const Point3 after = drawn_at(absorber, corners[k]);
    EXPECT_LT(std::sqrt(CGAL::squared_distance(before[k], after)), 1e-5 * model_size) << k;
  }
}

TEST_F(Pieces, AbsorberInheritsTheNeighbours)
{
  build_row(4);  // 0-1-2-3
  absorb_neighbours(1, 2);
  EXPECT_TRUE(adjacent[1][3]);
  EXPECT_TRUE(adjacent[3][1]);
  EXPECT_TRUE(adjacent[0][1]);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(adjacent[2][k]);
    EXPECT_FALSE(adjacent[k][2]);
    EXPECT_FALSE(adjacent[k][k]);
  }
}

// The start-up view: looking along -z, x to the right, y up.
const ViewAxes FRONT_VIEW{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};

bool says_fits(const std::string& hint)
{
  return hint.rfind("It fits", 0) == 0;
}

// The row of two boxes of the test above, the right one dropped around its place: the hint's
// words agree with the join's verdict, and point the way back.
TEST_F(Pieces, TheHintAfterADropAgreesWithTheJoinAndPointsTheWay)
{
  struct Case {
    const char* what;
    aiVector3D moved;  // the right box's offset
    const char* hint;
  } cases[] = {
      {"out, just inside", {0.09f, 0, 0}, "It fits here"},
      {"out, just beyond", {0.094f, 0, 0}, "Missed: 9 % too far from its neighbour; move it 9 % left"},
      {"in, just beyond", {-0.115f, 0, 0}, "Missed: 12 % too near its neighbour; move it 12 % right"},
      {"above, inside", {0, 0.31f, 0}, "It fits here"},
      {"above, beyond", {0, 0.4f, 0}, "Missed: 14 % too far from its neighbour; move it 40 % down"},
      {"below, beyond", {0, -0.4f, 0}, "Missed: 14 % too far from its neighbour; move it 40 % up"},
      {"towards the eye", {0, 0, 0.4f}, "Missed: 14 % too far from its neighbour; move it 40 % away from you"},
      {"away from the eye", {0, 0, -0.4f}, "Missed: 14 % too far from its neighbour; move it 40 % towards you"},
      {"on the far side", {-1, 0, 0}, "Missed: on the wrong side of its neighbour; move it 100 % right"},
      {"far off, up and out",
       {0.6f, 0.2f, 0},
       "Missed: 62 % too far from its neighbour; move it 63 % left and a little down"},
      {"far off and wrong",
       {-1.5f, 0, 0},
       "Missed: 50 % too far from its neighbour, on the wrong side; move it 150 % right"},
  };
  for (const Case& c : cases) {
    SetUp();
    build_row(2);
    pieces[1]->offset = c.moved;
    bool mergable = false;
    captured_alignment(*pieces[1], *pieces[0], &mergable);
    const Alignment a = pieces[1]->alignment(*pieces[0]);
    EXPECT_EQ(placement_hint(a, FRONT_VIEW), c.hint) << c.what;
    EXPECT_EQ(says_fits(c.hint), mergable) << c.what;
    EXPECT_EQ(distance_to_fit(a) == 0, mergable) << c.what;
  }
}

// Drops all around the neighbour: the hint says it fits exactly when the join takes it, and no
// drop that joins lies nearer a miss than the distance the hint's choice of neighbour goes by.
TEST_F(Pieces, TheDistanceToFitIsNeverMoreThanTheNearestJoiningDrop)
{
  build_row(2);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> around(-0.8f, 0.8f);
  std::vector<aiVector3D> joins, misses;
  std::vector<float> distances;
  for (int k = 0; k < 3000; ++k) {
    const aiVector3D offset(around(random), around(random), around(random));
    pieces[1]->offset = offset;
    bool mergable = false;
    captured_alignment(*pieces[1], *pieces[0], &mergable);
    const Alignment a = pieces[1]->alignment(*pieces[0]);
    ASSERT_EQ(says_fits(placement_hint(a, FRONT_VIEW)), mergable) << k;
    if (mergable) {
      joins.push_back(offset);
    } else {
      misses.push_back(offset);
      distances.push_back(distance_to_fit(a));
    }
  }
  ASSERT_GT(joins.size(), 100u);
  ASSERT_GT(misses.size(), 100u);
  for (std::size_t m = 0; m < misses.size(); ++m) {
    EXPECT_GT(distances[m], 0) << m;
    for (const aiVector3D& join : joins) ASSERT_GE((join - misses[m]).Length(), distances[m] - 1e-4f) << m;
  }
}

// Where each corner of a piece is drawn, before and after a join, within a millionth of the model.
void expect_drawn_alike(const std::vector<Point3>& before, const std::vector<Point3>& after)
{
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t k = 0; k < before.size(); ++k)
    EXPECT_LT(std::sqrt(CGAL::squared_distance(before[k], after[k])), 1e-5);
}

TEST_F(Pieces, AGroupCarriedToASinglePieceKeepsItsPoseAndTheSingleComesToIt)
{
  build_row(3);              // 0-1-2
  ASSERT_EQ(join(0, 1), 1);  // a tie: the one that stayed keeps its place
  Model& group = *pieces[1];
  EXPECT_EQ(group.members, 2);
  // The group, turned and carried away, is let go where it fits beside the single box.
  group.rotation = Rotation3(Vector3(0.2, 1, 0.4), 1.3);
  group.offset = aiVector3D(0.3f, 0.1f, -0.2f);
  const std::vector<aiVector3D> corners = {{0, 0, 0}, {1, 1, 1}, {2, 0, 1}};
  std::vector<Point3> before;
  for (const aiVector3D& v : corners) before.push_back(drawn_at(group, v));
  const Rotation3 turn = group.rotation;
  EXPECT_EQ(join(1, 2), 1);
  EXPECT_EQ(group.members, 3);
  EXPECT_TRUE(group.holds_mesh(2));
  EXPECT_FALSE(pieces[2]->holds_any_mesh());
  EXPECT_EQ(group.rotation.angle, turn.angle);
  EXPECT_EQ(group.rotation.axis, turn.axis);
  std::vector<Point3> after;
  for (const aiVector3D& v : corners) after.push_back(drawn_at(group, v));
  expect_drawn_alike(before, after);
  EXPECT_EQ(merged, 2);
  EXPECT_FALSE(adjacent[1][2]);
}

TEST_F(Pieces, ASinglePieceCarriedToAGroupTakesTheGroupsPose)
{
  build_row(3);
  join(2, 1);
  Model& group = *pieces[1];
  group.rotation = Rotation3(Vector3(1, 0, 0), 0.7);
  pieces[0]->rotation = Rotation3(Vector3(0, 0, 1), 2.0);
  EXPECT_EQ(join(0, 1), 1);
  EXPECT_EQ(group.rotation.angle, 0.7);
  EXPECT_TRUE(group.holds_mesh(0));
}

// The left box turned a quarter round about z, anticlockwise seen from the eye: the face its
// right-hand neighbour touches looks up now.
TEST_F(Pieces, APieceJoinsBesideItsNeighbourAsTheNeighbourIsTurnedAndStaysWhereItWasLetGo)
{
  build_row(2);
  Model& turned = *pieces[0];
  Model& carried = *pieces[1];
  turned.rotation = Rotation3(Vector3(0, 0, 1), M_PI / 2);
  bool mergable = true;
  // Where it stands in the unturned model: on the wrong side, beside the face that looks down now.
  captured_alignment(carried, turned, &mergable);
  EXPECT_FALSE(mergable);
  // Above the turned box, beside the face that it touches in the model: half a box's width up.
  carried.offset = aiVector3D(-0.5f, 0.5f, 0);
  const Point3 let_go = carried.center();
  EXPECT_EQ(captured_alignment(carried, turned, &mergable), "disp=0.00\ncos=1.00\n");
  EXPECT_TRUE(mergable);
  EXPECT_EQ(placement_hint(carried.alignment(turned), FRONT_VIEW), "It fits here");
  ASSERT_EQ(join(1, 0), 0);
  expect_near(drawn_at(turned, aiVector3D(1.5f, 0.5f, 0.5f)), let_go);
}

}  // namespace
