// The cut on its worker thread while the window keeps drawing the whole model.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

#include <GL/freeglut.h>

#include "cut/cut.h"
#include "drawing/display.h"
#include "drawing/meshes.h"
#include "fixtures.h"
#include "gl_window.h"
#include "pieces/pieces.h"
#include "play/camera.h"
#include "play/idle.h"
#include "play/input.h"
#include "play/picking.h"
#include "shell/cut_session.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace {

// A closed, bumpy ball of 2 n (n - 1) triangles, about the origin.
aiMesh* ball(unsigned int n)
{
  std::vector<aiVector3D> vertices{{0, 1, 0}, {0, -1, 0}};
  FaceList faces;
  const auto at = [n](unsigned int ring, unsigned int step) { return 2 + (ring - 1) * 2 * n + step % (2 * n); };
  for (unsigned int ring = 1; ring < n; ++ring) {
    for (unsigned int step = 0; step < 2 * n; ++step) {
      const double theta = M_PI * ring / n, phi = M_PI * step / n;
      const double r = 1 + 0.3 * std::sin(3 * theta) * std::cos(2 * phi);
      vertices.emplace_back(static_cast<float>(r * std::sin(theta) * std::cos(phi)),
                            static_cast<float>(r * std::cos(theta)),
                            static_cast<float>(r * std::sin(theta) * std::sin(phi)));
    }
  }
  for (unsigned int step = 0; step < 2 * n; ++step) {
    faces.push_back({0, at(1, step + 1), at(1, step)});
    faces.push_back({1, at(n - 1, step), at(n - 1, step + 1)});
    for (unsigned int ring = 1; ring + 1 < n; ++ring) {
      faces.push_back({at(ring, step), at(ring, step + 1), at(ring + 1, step + 1)});
      faces.push_back({at(ring, step), at(ring + 1, step + 1), at(ring + 1, step)});
    }
  }
  return make_mesh(vertices, faces);
}

// Holds a cut until the test opens it. Only a hang keeps it shut for the minute it allows.
class Latch {
 public:
  void open()
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _open = true;
    _opened.notify_all();
  }
  void wait()
  {
    std::unique_lock<std::mutex> lock(_mutex);
    _opened.wait_for(lock, std::chrono::minutes(1), [this] { return _open; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _opened;
  bool _open = false;
};

class BackgroundCut : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // A child that exits runs GLUT's clean-up, which needs a window of its own: the child runs
    // the test binary afresh rather than a fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    reset_game();
    reshape(900, 600);
    aiNode* root = make_node("root", {});
    add_child(root, make_node("ball", {0}));
    scene_ = make_scene(root, {ball(60)});
  }

  void TearDown() override
  {
    latch_.open();
    elapsed_time = real_clock_;
    if (cut_worker.running()) scene = cut_worker.collect().scene;
    cut_worker.use_cut(nullptr);
    const aiScene* cut = scene != scene_.get() ? scene : nullptr;
    reset_game();
    if (cut) Util::release_cut(const_cast<aiScene*>(cut));
  }

  // The game's cut, held on the latch before it starts; `held_` tells whether it waits there now.
  void hold_the_cut()
  {
    cut_worker.use_cut([this](const aiScene* s, int level) {
      cut_thread_ = std::this_thread::get_id();
      held_ = true;
      latch_.wait();
      held_ = false;
      return Util::cut(s, level);
    });
  }

  int (*const real_clock_)() = elapsed_time;
  std::unique_ptr<aiScene> scene_;
  Latch latch_;
  std::atomic<bool> held_{false};
  std::thread::id cut_thread_;
};

TEST_F(BackgroundCut, TheWholeModelIsDrawnWhileTheCutRunsAndTheOpeningSequenceFollowsIt)
{
  hold_the_cut();
  ::testing::internal::CaptureStdout();
  start_cut(scene_.get(), 3);
  ASSERT_EQ(status, CUTTING);
  // Frames drawn while the cut is held on its thread: a cut on this thread would still be held
  // inside start_cut, or be over.
  int frames_while_cutting = 0;
  int ended_after = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (status == CUTTING && std::chrono::steady_clock::now() < deadline) {
    draw_frame();
    // The model, whole and in the middle of the window, under the id of its one node.
    EXPECT_EQ(Util::inspect(window_width / 2, window_height / 2), 1);
    if (held_ && !cut_worker.finished()) ++frames_while_cutting;
    if (frames_while_cutting == 3) latch_.open();
    // Keys that walk answer while the cut runs; the grab key waits for play.
    onKeyboard('e', 0, 0);
    EXPECT_EQ(grab, 0);
    ended_after = elapsed_time();
    idle();
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, OBSERVING) << "the cut did not end within a minute";
  EXPECT_GE(frames_while_cutting, 3);
  EXPECT_NE(cut_thread_, std::this_thread::get_id());
  EXPECT_EQ(printed, "Number of segments: 5\n");
  EXPECT_EQ(pieces.size(), 5u);
  // The 5 s of the assembled model count from the end of the cut.
  EXPECT_GE(start_time, ended_after);
  EXPECT_EQ(sys_time, 0);
  draw_frame();
  EXPECT_NE(Util::inspect(window_width / 2, window_height / 2), 0);
}

TEST_F(BackgroundCut, ThePiecesAndHowTheyTouchAreReadyWhenTheCutEnds)
{
  hold_the_cut();
  ::testing::internal::CaptureStdout();
  start_cut(scene_.get(), 3);
  latch_.open();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!cut_worker.finished() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(cut_worker.finished());
  // Nothing has run on this thread since the cut started: what the window takes over is whole.
  PlaySet ready = cut_worker.collect();
  ASSERT_NE(ready.scene, nullptr);
  ASSERT_EQ(ready.pieces.size(), 5u);
  for (std::size_t i = 0; i < ready.pieces.size(); ++i) EXPECT_EQ(ready.pieces[i]->id, static_cast<int>(i) + 1);
  ASSERT_EQ(ready.touching.adjacent.size(), 5u);
  EXPECT_EQ(ready.touching.groups, 1);
  const aiScene* cut = ready.scene;
  ready = PlaySet();
  Util::release_cut(const_cast<aiScene*>(cut));
}

TEST_F(BackgroundCut, TheWholeModelsBuffersGoWithIt)
{
  ::testing::internal::CaptureStdout();
  start_cut(scene_.get(), 3);
  draw_frame();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (status == CUTTING && std::chrono::steady_clock::now() < deadline) idle();
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, OBSERVING);
  draw_frame();
  const std::size_t held = Draw::buffers_held();
  // What the pieces alone hold, drawn afresh.
  Draw::forget_buffers();
  draw_frame();
  EXPECT_EQ(held, Draw::buffers_held());
}

// The texts stand still on a clock that does: only the pieces could change a frame.
int stopped_clock()
{
  return 1000;
}

// A frame drawn over a magenta window: one that put nothing back would show it.
std::vector<std::array<int, 3>> frame_over_magenta()
{
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  set_fixed_gl_state();
  draw_frame();
  return frame_colours();
}

TEST_F(BackgroundCut, FramesDuringTheCutDrawThePiecesAgainOnlyAfterAnInputOrAResize)
{
  hold_the_cut();
  elapsed_time = stopped_clock;
  start_cut(scene_.get(), 3);
  draw_frame();
  const std::vector<std::array<int, 3>> drawn = frame_colours();
  const std::vector<GLubyte> ids = stencil_values();
  ASSERT_EQ(ids[(window_height / 2) * window_width + window_width / 2], 1);
  // The picture kept from the last full drawing: the same colours, the same ids, the same box.
  EXPECT_EQ(frame_over_magenta(), drawn);
  EXPECT_EQ(stencil_values(), ids);
  // A camera moved behind the game's back, with no input to say so, shows that the pieces are
  // not drawn afresh: their ids stay where they were.
  const Camera before = camera;
  camera.on_keyboard('d');
  draw_frame();
  EXPECT_EQ(stencil_values(), ids);
  // A step to the left, by its key, is drawn: the same picture as with the camera put there.
  camera = before;
  onKeyboard('a', 0, 0);
  draw_frame();
  const std::vector<std::array<int, 3>> walked = frame_colours();
  EXPECT_NE(walked, drawn);
  EXPECT_NE(stencil_values(), ids);
  EXPECT_EQ(frame_over_magenta(), walked);
  // A resize draws the pieces over the new window, and keeps that picture.
  reshape(700, 500);
  draw_frame();
  const std::vector<std::array<int, 3>> resized = frame_colours();
  EXPECT_EQ(frame_over_magenta(), resized);
  reshape(900, 600);
  // The cut's pieces are drawn from the first frame after it: the ball shows more than one id.
  ::testing::internal::CaptureStdout();
  latch_.open();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (status == CUTTING && std::chrono::steady_clock::now() < deadline) idle();
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, OBSERVING);
  draw_frame();
  const std::vector<GLubyte> cut_ids = stencil_values();
  EXPECT_GT(*std::max_element(cut_ids.begin(), cut_ids.end()), 1);
}

// Exit status of a game whose quit key waited for the cut.
const int WAITED_FOR_THE_CUT = 3;

TEST_F(BackgroundCut, TheQuitKeyEndsTheGameAtOnceDuringTheCut)
{
  EXPECT_EXIT(
      {
        // Nobody opens the latch: only a quit that waits for the cut lets the minute run out.
        cut_worker.use_cut([this](const aiScene*, int) -> aiScene* {
          held_ = true;
          latch_.wait();
          _exit(WAITED_FOR_THE_CUT);
        });
        start_cut(scene_.get(), 3);
        while (!held_) std::this_thread::yield();
        onKeyboard('q', 0, 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(BackgroundCut, AModelThatCannotBeCutEndsTheGameWithItsMessage)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("lines", {0}));
  auto lines = make_scene(root, {make_mesh({{0, 0, 0}, {1, 0, 0}}, {{0, 1}})});
  EXPECT_EXIT(
      {
        start_cut(lines.get(), 2);
        while (!cut_worker.finished()) std::this_thread::yield();
        idle();
      },
      ::testing::ExitedWithCode(255), "Cannot cut the model: No Mesh Found");
}

}  // namespace
