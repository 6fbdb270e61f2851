// The idle step under a clock the test controls.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "game.h"

namespace {

int fake_now = 0;
int fake_clock()
{
  return fake_now;
}

class Idle : public ::testing::Test {
 protected:
  void SetUp() override
  {
    reset_game();
    elapsed_time = fake_clock;
    aiNode* root = make_node("root", {});
    add_child(root, make_node("left", {0}));
    add_child(root, make_node("right", {1}));
    scene_ = make_scene(root, {box_mesh({0, 0, 0}, {1, 1, 1}), box_mesh({1, 0, 0}, {2, 2, 1})});
    load_model(scene_.get());
    status = OBSERVING;
    opening_sequence = true;
    start_time = 1000;
  }

  void step_at(int game_clock)
  {
    fake_now = start_time + game_clock;
    idle();
  }

  std::unique_ptr<aiScene> scene_;
};

TEST_F(Idle, StatesFollowTheGameClock)
{
  step_at(5000);
  EXPECT_EQ(status, OBSERVING);
  EXPECT_EQ(sys_time, 5000);
  EXPECT_EQ(pieces[0]->offset, aiVector3D(0, 0, 0));
  step_at(5001);
  EXPECT_EQ(status, EXPLODING);
  step_at(7000);
  EXPECT_EQ(status, EXPLODING);
  step_at(7001);
  EXPECT_EQ(status, SOLVING);
  // Play has begun: the pieces stay where the explosion left them.
  const aiVector3D left = pieces[0]->offset;
  step_at(9000);
  EXPECT_EQ(pieces[0]->offset, left);
  EXPECT_EQ(status, SOLVING);
}

TEST_F(Idle, ExplosionGrowsLinearlyAndSpinsWithTheWholeClock)
{
  srand(7);
  step_at(5016);
  std::vector<aiVector3D> at_5016;
  std::vector<float> angle_5016;
  for (Model* m : pieces) {
    at_5016.push_back(m->offset);
    angle_5016.push_back(static_cast<float>(m->rotation.angle));
    // The axis lies in the positive octant.
    EXPECT_GE(m->rotation.axis.x(), 0);
    EXPECT_GE(m->rotation.axis.y(), 0);
    EXPECT_GE(m->rotation.axis.z(), 0);
  }
  step_at(7000);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Model& m = *pieces[i];
    // offsets[i] is reached at 7000 ms; at 5016 ms the piece had come 16/2000 of the way.
    for (int axis = 0; axis < 3; ++axis) {
      const float expected = m.offset[axis] * 16 / 2000;
      EXPECT_NEAR(at_5016[i][axis], expected, 1e-5 * (1 + std::fabs(expected)));
    }
    // vang is angle(7000) / 3.5; at 5016 ms the angle is 2.508 vang, between 5 pi and 20 pi per 2 s.
    const float vang = static_cast<float>(m.rotation.angle) / 3.5f;
    EXPECT_NEAR(angle_5016[i], 2.508f * vang, 1e-3);
    EXPECT_GE(vang, 15.7f);
    EXPECT_LE(vang, 62.9f);
    // Up to twice the piece's own extent along each axis, at scale 1/2.
    EXPECT_LE(std::fabs(m.offset.x), std::fabs(2 * m.bound.x * m.scale) + 1e-3f);
    EXPECT_LE(std::fabs(m.offset.y), std::fabs(2 * m.bound.y * m.scale) + 1e-3f);
  }
  for (const Model* m : pieces) EXPECT_NE(m->rotation.angle, 0);
}

TEST_F(Idle, SkippedExplosionWindowLeavesThePiecesAssembled)
{
  step_at(4000);
  step_at(7500);
  EXPECT_EQ(status, SOLVING);
  for (Model* m : pieces) {
    EXPECT_EQ(m->offset, aiVector3D(0, 0, 0));
    EXPECT_EQ(m->rotation.angle, 0);
  }
}

TEST_F(Idle, GameWithoutALevelOnlyKeepsTime)
{
  status = SOLVING;
  step_at(6000);
  EXPECT_EQ(status, SOLVING);
  EXPECT_EQ(sys_time, 6000);
  EXPECT_EQ(pieces[0]->offset, aiVector3D(0, 0, 0));
}

TEST_F(Idle, FrameRateCountsStepsPerSecond)
{
  // A first step long after the last measurement renews it and starts a new interval.
  fake_now = 1000000;
  idle();
  for (int i = 1; i < 120; ++i) {
    fake_now = 1000000 + i * 8;
    idle();
  }
  fake_now = 1000000 + 1002;
  idle();
  EXPECT_FLOAT_EQ(fps, 119.76048f);
}

}  // namespace
