// The cut on its worker thread while the window keeps drawing the whole model.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <GL/freeglut.h>

#include "fixtures.h"
#include "game.h"
#include "gl_window.h"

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

  std::unique_ptr<aiScene> scene_;
};

TEST_F(BackgroundCut, TheWholeModelIsDrawnWhileTheCutRunsAndTheOpeningSequenceFollowsIt)
{
  ::testing::internal::CaptureStdout();
  start_cut(scene_.get(), 3);
  ASSERT_EQ(status, CUTTING);
  int frames_while_cutting = 0;
  int ended_after = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (status == CUTTING && std::chrono::steady_clock::now() < deadline) {
    draw_frame();
    // The model, whole and in the middle of the window, under the id of its one node.
    EXPECT_EQ(Util::inspect(window_width / 2, window_height / 2), 1);
    ++frames_while_cutting;
    // Keys that walk answer while the cut runs; the grab key waits for play.
    onKeyboard('e', 0, 0);
    EXPECT_EQ(grab, 0);
    ended_after = elapsed_time();
    idle();
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, OBSERVING) << "the cut did not end within a minute";
  EXPECT_GE(frames_while_cutting, 1);
  EXPECT_EQ(printed, "Number of segments: 5\n");
  EXPECT_EQ(pieces.size(), 5u);
  // The 5 s of the assembled model count from the end of the cut.
  EXPECT_GE(start_time, ended_after);
  EXPECT_EQ(sys_time, 0);
  draw_frame();
  EXPECT_NE(Util::inspect(window_width / 2, window_height / 2), 0);
}

TEST_F(BackgroundCut, TheQuitKeyEndsTheGameAtOnceDuringTheCut)
{
  EXPECT_EXIT(
      {
        start_cut(scene_.get(), 3);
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
