// The highlight: it marks the piece under the crosshair in the frame on screen, its box stands
// out, and no id of pieces that are gone survives a cut.

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "cut/cut.h"
#include "drawing/display.h"
#include "fixtures.h"
#include "gl_window.h"
#include "play/idle.h"
#include "play/input.h"
#include "play/picking.h"
#include "row_of_boxes.h"
#include "shell/cut_session.h"
#include "shell/state.h"

namespace {

class Highlight : public RowOfBoxes {
 protected:
  // A test that stops half-way leaves neither its pointer callback nor a running cut behind.
  void TearDown() override
  {
    glutPassiveMotionFunc(nullptr);
    if (cut_worker.running()) cut_ = cut_worker.collect().scene;
    elapsed_time = real_clock_;
    reset_game();
    // The game keeps its cut scene until it ends; a test frees it.
    if (cut_) Util::release_cut(const_cast<aiScene*>(cut_));
  }

  int (*const real_clock_)() = elapsed_time;
  const aiScene* cut_ = nullptr;
};

int centre_id()
{
  return Util::inspect(CX, CY);
}

// Exactly the highlighted piece, or none for 0, has its box shown.
void expect_only_selected(int id)
{
  for (const Model* piece : pieces) EXPECT_EQ(piece->selected, piece->id == id) << "piece " << piece->id;
}

TEST_F(Highlight, AfterATurnItMarksThePieceThatTheGrabKeyTakes)
{
  load_row();
  onPassiveMouse(CX, CY);
  draw_frame();
  ASSERT_EQ(pointed, 2);
  // About 6.6 degrees to the right, onto the right-hand box, and no further motion.
  onPassiveMouse(CX + 330, CY);
  draw_frame();
  EXPECT_EQ(centre_id(), 3);
  EXPECT_EQ(pointed, centre_id());
  expect_only_selected(3);
  // The grab key takes the highlighted piece, and its box is the only one shown.
  onKeyboard('e', 0, 0);
  EXPECT_EQ(grab, 3);
  draw_frame();
  expect_only_selected(3);
  // Held and moved off the crosshair, it keeps the only box: the left box, moved in under the
  // crosshair, gets none.
  pieces[2]->offset = aiVector3D(0, 5, 0);
  pieces[0]->offset = aiVector3D(2 * pieces[0]->scale, 0, 0);  // two box widths to the right
  onKeyboard('w', 0, 0);
  draw_frame();
  EXPECT_EQ(centre_id(), 1);
  expect_only_selected(3);
  pieces[0]->offset = pieces[2]->offset = aiVector3D(0, 0, 0);
  // Let go where it stands, it joins the middle box; the next frame highlights the absorber,
  // whose id the right box's surface bears now.
  ::testing::internal::CaptureStdout();
  onKeyboard('e', 0, 0);
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(merged, 1);
  draw_frame();
  EXPECT_EQ(centre_id(), 2);
  EXPECT_EQ(pointed, 2);
  expect_only_selected(2);
}

// How far two colours are apart: the largest difference of a channel.
int colour_distance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
  int distance = 0;
  for (int c = 0; c < 3; ++c) distance = std::max(distance, std::abs(a[c] - b[c]));
  return distance;
}

// What a box changes in a frame: pixels that stand clearly apart from what was there before, over
// the background and over the pieces, and the colour most of the changed pixels have.
struct BoxPixels {
  int over_background = 0;
  int over_pieces = 0;
  std::array<int, 3> brightest{0, 0, 0};
};

BoxPixels box_pixels(const std::vector<std::array<int, 3>>& before, const std::vector<std::array<int, 3>>& after)
{
  BoxPixels box;
  for (size_t k = 0; k < before.size(); ++k) {
    if (colour_distance(before[k], after[k]) < 120) continue;
    ++(is_background(before[k]) ? box.over_background : box.over_pieces);
    const auto sum = [](const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; };
    if (sum(after[k]) > sum(box.brightest)) box.brightest = after[k];
  }
  return box;
}

TEST_F(Highlight, BoxesStandOutOnPiecesAndBackgroundAndTellHeldFromPointed)
{
  load_row();
  draw_frame_without_boxes();
  const auto plain = frame_colours();
  onPassiveMouse(CX, CY);
  draw_frame();
  ASSERT_EQ(pointed, 2);
  const BoxPixels pointed_box = box_pixels(plain, frame_colours());
  EXPECT_GT(pointed_box.over_background, 100);
  EXPECT_GT(pointed_box.over_pieces, 100);
  onKeyboard('e', 0, 0);
  ASSERT_EQ(grab, 2);
  draw_frame();
  const BoxPixels held_box = box_pixels(plain, frame_colours());
  EXPECT_GT(held_box.over_background, 100);
  EXPECT_GT(held_box.over_pieces, 100);
  EXPECT_GE(colour_distance(pointed_box.brightest, held_box.brightest), 120);
  // Neither looks like the yellow flash of a join.
  const std::array<int, 3> flash{255, 229, 51};
  EXPECT_GE(colour_distance(pointed_box.brightest, flash), 120);
  EXPECT_GE(colour_distance(held_box.brightest, flash), 120);
}

// Pixels of a colour within a few steps of it in every channel.
int pixels_of(const std::vector<std::array<int, 3>>& frame, const std::array<int, 3>& colour)
{
  int count = 0;
  for (const auto& c : frame) count += colour_distance(c, colour) <= 12 ? 1 : 0;
  return count;
}

TEST_F(Highlight, TheHeldBoxTurnsGreenWhereLettingGoWouldJoin)
{
  const std::array<int, 3> green{77, 255, 77}, magenta{255, 89, 255};
  load_row();
  press('e');
  ASSERT_EQ(grab, 2);
  // Still in its place beside both neighbours.
  draw_frame();
  EXPECT_GT(pixels_of(frame_colours(), green), 100);
  EXPECT_EQ(pixels_of(frame_colours(), magenta), 0);
  // Carried up a box's height, out of reach of either.
  pieces[1]->offset = aiVector3D(0, 0.6f, 0);
  draw_frame();
  EXPECT_EQ(pixels_of(frame_colours(), green), 0);
  EXPECT_GT(pixels_of(frame_colours(), magenta), 100);
  // Let go there, it joins nothing: the box told the truth.
  EXPECT_EQ(press('e').find("cos=1"), std::string::npos);
  EXPECT_EQ(merged, 0);
}

int fake_now = 0;
int fake_clock()
{
  return fake_now;
}

TEST_F(Highlight, FollowsThePiecesAsTheyFlyApart)
{
  load_row();
  srand(1);
  elapsed_time = fake_clock;
  opening_sequence = true;
  status = OBSERVING;
  draw_frame();
  ASSERT_EQ(pointed, 2);
  // Through the explosion, with the crosshair still: every frame marks what stands under it.
  std::vector<int> under;
  for (int clock = 5100; clock <= 7000; clock += 100) {
    fake_now = clock;
    idle();
    draw_frame();
    EXPECT_EQ(pointed, centre_id()) << "at " << clock << " ms";
    under.push_back(centre_id());
  }
  EXPECT_NE(std::count(under.begin(), under.end(), 2), static_cast<long>(under.size()))
      << "the middle box never left the crosshair, so this shows nothing";
}

int passive_events = 0;
void look_and_count(int x, int y)
{
  ++passive_events;
  onPassiveMouse(x, y);
}

// Moves the real pointer to (dx, dy) from the centre and pumps window events until the game has
// seen the motion; only a hang uses up the minute.
void move_pointer(int dx, int dy)
{
  const int before = passive_events;
  glutWarpPointer(CX + dx, CY + dy);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (passive_events == before && std::chrono::steady_clock::now() < deadline) glutMainLoopEvent();
  ASSERT_GT(passive_events, before) << "the pointer's motion never arrived";
}

// Five boxes in a row; the middle one, the third piece, is the mesh the cut takes.
std::unique_ptr<aiScene> five_boxes()
{
  aiNode* root = make_node("root", {});
  const unsigned int mesh_of_node[] = {1, 2, 0, 3, 4};
  std::vector<aiMesh*> meshes(5);
  for (int k = 0; k < 5; ++k) {
    const float x = 1.5f * (k - 2);
    add_child(root, make_node("box", {mesh_of_node[k]}));
    meshes[mesh_of_node[k]] = box_mesh({x - 0.5f, -0.5f, -0.5f}, {x + 0.5f, 0.5f, 0.5f});
  }
  return make_scene(root, meshes);
}

TEST_F(Highlight, PointingDuringTheCutLeavesNoIdBehindForTheCutPieces)
{
  std::unique_ptr<aiScene> imported = five_boxes();
  glutPassiveMotionFunc(look_and_count);
  ::testing::internal::CaptureStdout();
  start_cut(imported.get(), 0);
  move_pointer(2, 2);
  draw_frame();
  ASSERT_EQ(status, CUTTING);
  ASSERT_EQ(pointed, 3) << "the crosshair should stand on the middle box while the cut runs";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (status == CUTTING && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    idle();
  }
  ASSERT_EQ(status, OBSERVING);
  cut_ = scene;
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pointed, 0);
  EXPECT_EQ(grab, 0);
  // The motion that once wrote into the freed third piece.
  move_pointer(-2, -2);
  draw_frame();
  EXPECT_EQ(pointed, centre_id());
  EXPECT_NE(pointed, 0);
  expect_only_selected(pointed);
  ::testing::internal::GetCapturedStdout();
}

// 300 boxes one behind the other on the line of sight, the last listed nearest the camera: more
// parts than the stencil's byte has ids for, as a model shown whole while it is cut may have.
std::unique_ptr<aiScene> boxes_in_depth()
{
  aiNode* root = make_node("root", {});
  std::vector<aiMesh*> meshes;
  for (unsigned int k = 0; k < 300; ++k) {
    add_child(root, make_node("box", {k}));
    const float z = -0.01f * (300 - k);
    meshes.push_back(box_mesh({-0.5f, -0.5f, z - 0.005f}, {0.5f, 0.5f, z}));
  }
  return make_scene(root, meshes);
}

TEST_F(Highlight, DuringTheCutAPartWhoseIdTheStencilCannotHoldIsNeverNamedForAnother)
{
  const std::unique_ptr<aiScene> imported = boxes_in_depth();
  scene = imported.get();
  load_model(scene);
  status = CUTTING;
  draw_frame();
  // The nearest box is the 300th: its id does not fit a byte, and the 255th stands behind it.
  EXPECT_EQ(pointed, 0) << "the highlight names part " << pointed;
  // With the boxes in front of the 255th out of the way, it is named.
  for (std::size_t k = 255; k < pieces.size(); ++k) pieces[k]->offset = aiVector3D(0, 10, 0);
  request_pick();
  draw_frame();
  EXPECT_EQ(pointed, 255);
  status = SOLVING;
}

}  // namespace
