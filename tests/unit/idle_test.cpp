// The idle step under a clock the test controls.

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "play/camera.h"
#include "play/idle.h"
#include "play/input.h"
#include "shell/state.h"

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

// Where the pieces stand and how they are turned.
std::vector<std::pair<aiVector3D, double>> poses()
{
  std::vector<std::pair<aiVector3D, double>> now;
  for (const Model* m : pieces) now.push_back({m->offset, m->rotation.angle});
  return now;
}

TEST_F(Idle, TheExplosionThrowsEveryPieceOffAndTurnsItAsFastWhateverTheFrameRate)
{
  // The same explosion seen in many frames and in few: the pieces stand as the clock says.
  srand(7);
  for (int clock = 5016; clock < 6000; clock += 16) step_at(clock);
  step_at(6000);
  const auto smooth = poses();
  SetUp();
  srand(7);
  step_at(5500);
  step_at(6000);
  EXPECT_EQ(poses(), smooth);
  step_at(7000);
  const auto last = poses();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Model& m = *pieces[i];
    // Off its place, and further off than halfway through, yet within twice its own size.
    EXPECT_GT(m.offset.Length(), smooth[i].first.Length()) << i;
    EXPECT_GT(smooth[i].first.Length(), 0) << i;
    for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::fabs(m.offset[axis]), 2 * m.bound[axis] * m.scale + 1e-6f);
    // Turning the whole time, at a quarter of a turn a second or more.
    EXPECT_GT(last[i].second, smooth[i].second) << i;
    EXPECT_GT(last[i].second - smooth[i].second, M_PI / 2) << i;
  }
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

// How far the camera has walked to the left since `from`.
float walked_left(const aiVector3D& from)
{
  return from.x - camera.position().x;
}

TEST_F(Idle, AHeldKeyWalksSteadilyWhateverTheFrameRateAndATapOneStep)
{
  step_at(8000);
  ASSERT_EQ(status, SOLVING);
  camera = Camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
  camera.on_mouse(0, 0);
  // Held for 0.5 s, then 1.5 s, once with a frame every 10 ms and once with one every 250 ms.
  struct Case {
    int held_ms, frame_ms;
    float walked;
  } cases[] = {{500, 10, 0.5f}, {500, 250, 0.5f}, {1500, 10, 1.5f}, {1500, 250, 1.5f}, {0, 10, 0.1f}, {50, 10, 0.1f}};
  for (const Case& c : cases) {
    const aiVector3D start = camera.position();
    const int down = fake_now;
    onKeyboard('a', 0, 0);
    for (int t = c.frame_ms; t < c.held_ms; t += c.frame_ms) {
      fake_now = down + t;
      idle();
    }
    fake_now = down + c.held_ms;
    onKeyboardUp('a', 0, 0);
    EXPECT_NEAR(walked_left(start), c.walked, 1e-4) << c.held_ms << " ms, a frame every " << c.frame_ms << " ms";
    // Let go, it walks no further.
    fake_now += 1000;
    idle();
    EXPECT_NEAR(walked_left(start), c.walked, 1e-4);
  }
}

TEST_F(Idle, AHeldKeyCarriesTheHeldPieceAndStopsWhenThePointerLeaves)
{
  step_at(8000);
  camera = Camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
  camera.on_mouse(0, 0);
  grab = 2;
  const aiVector3D carried = pieces[1]->offset;
  const aiVector3D start = camera.position();
  const int down = fake_now;
  onKeyboard('r', 0, 0);
  fake_now = down + 400;
  idle();
  EXPECT_NEAR(camera.position().y - start.y, 0.4f, 1e-4);
  EXPECT_NEAR(pieces[1]->offset.y - carried.y, 0.4f, 1e-4);
  // The key's release goes to whichever window the pointer has gone to.
  onEntry(GLUT_LEFT);
  fake_now = down + 2000;
  idle();
  EXPECT_NEAR(camera.position().y - start.y, 0.4f, 1e-4);
}

TEST_F(Idle, AKeyLetGoWithShiftOrCtrlHeldStopsWalkingAllTheSame)
{
  step_at(8000);
  // 'w' comes up as 'W' with Shift or Caps Lock, 'd' as 4 with Ctrl.
  for (const auto& [down_as, up_as] : std::vector<std::pair<unsigned char, unsigned char>>{{'w', 'W'}, {'d', 4}}) {
    onKeyboard(down_as, 0, 0);
    fake_now += 300;
    onKeyboardUp(up_as, 0, 0);
    const aiVector3D stopped = camera.position();
    fake_now += 1000;
    idle();
    EXPECT_EQ(camera.position(), stopped) << down_as;
  }
}

}  // namespace
