// Drawing pieces, the stencil ids that picking reads, and the overlay, in a real window.

#include <gtest/gtest.h>

#include <algorithm>

#include <GL/glu.h>
#include <assimp/material.h>

#include "drawing/display.h"
#include "drawing/hud.h"
#include "fixtures.h"
#include "gl_window.h"
#include "play/camera.h"
#include "play/input.h"
#include "play/picking.h"
#include "play/rules.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace {

const int ZERO = 0, ONE = 1;

class Frame : public ::testing::Test {
 protected:
  void SetUp() override
  {
    reset_game();
    reshape(900, 600);
    camera = Camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
  }

  void load(std::unique_ptr<aiScene> s)
  {
    scene_ = std::move(s);
    scene = scene_.get();
    load_model(scene);
    build_adjacent();
  }

  int centre_id() const { return Util::inspect(window_width / 2, window_height / 2); }

  int id_at(const Point3& world) const
  {
    const Point2 p = project(world);
    return Util::inspect(static_cast<int>(p.x()), static_cast<int>(p.y()));
  }

  std::unique_ptr<aiScene> scene_;
};

// Two boxes on the line of sight, the far one listed first; a third placed by its node's
// own translation off to the right.
std::unique_ptr<aiScene> near_and_far(bool far_first)
{
  aiNode* root = make_node("root", {});
  aiNode* far = make_node("far", {0});
  aiNode* near = make_node("near", {1});
  add_child(root, far_first ? far : near);
  add_child(root, far_first ? near : far);
  add_child(root, make_node("moved", {2}, translation(1.5f, 0, 0)));
  return make_scene(
      root, {box_mesh({-0.5f, -0.5f, -1.5f}, {0.5f, 0.5f, -0.5f}), box_mesh({-0.25f, -0.25f, 0}, {0.25f, 0.25f, 0.5f}),
             box_mesh({-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f})});
}

TEST_F(Frame, NearestPieceOwnsTheStencilWhateverTheOrder)
{
  for (bool far_first : {true, false}) {
    SetUp();
    load(near_and_far(far_first));
    draw_frame();
    const int near_id = far_first ? 2 : 1;
    EXPECT_EQ(centre_id(), near_id) << "far first: " << far_first;
    // The far box shows around the near one.
    const double scale = pieces[0]->scale;
    EXPECT_EQ(id_at(Point3(0.4 * scale, 0.4 * scale, -0.5 * scale)), far_first ? 1 : 2);
    // The third box stands where its node's translation puts it.
    EXPECT_EQ(id_at(Point3(1.5 * scale, 0, 0.25 * scale)), 3);
    EXPECT_EQ(Util::inspect(5, window_height / 2), 0);
  }
}

TEST_F(Frame, PiecesAreDrawnWhereTheirOffsetsPutThem)
{
  load(near_and_far(true));
  for (Model* m : pieces) m->offset = aiVector3D(0, 5, 0);
  draw_frame();
  EXPECT_EQ(centre_id(), 0);
  EXPECT_TRUE(is_background(pixel_color(window_width / 2, window_height / 2)));
  pieces[1]->offset = aiVector3D(0, 0, 0);
  draw_frame();
  EXPECT_EQ(centre_id(), 2);
  EXPECT_FALSE(is_background(pixel_color(window_width / 2, window_height / 2)));
}

TEST_F(Frame, TurnedPieceTurnsAboutItsOwnCentre)
{
  // A long bar lying along x; a quarter turn about z stands it up along y.
  aiNode* root = make_node("root", {});
  add_child(root, make_node("bar", {0}));
  load(make_scene(root, {box_mesh({-1, -0.1f, -0.1f}, {1, 0.1f, 0.1f})}));
  const double s = pieces[0]->scale;
  draw_frame();
  EXPECT_EQ(id_at(Point3(0.8 * s, 0, 0.1 * s)), 1);
  EXPECT_EQ(id_at(Point3(0, 0.8 * s, 0.1 * s)), 0);
  pieces[0]->rotation = Rotation3(Vector3(0, 0, 2), M_PI / 2);
  draw_frame();
  EXPECT_EQ(id_at(Point3(0.8 * s, 0, 0.1 * s)), 0);
  EXPECT_EQ(id_at(Point3(0, 0.8 * s, 0.1 * s)), 1);
}

// Colour rows across the middle of the window, clear of the texts.
std::vector<GLubyte> model_rows()
{
  std::vector<GLubyte> rgb(static_cast<size_t>(window_width) * 400 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 100, window_width, 400, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

TEST_F(Frame, EveryCopyOfAMeshDrawnByTwoNodesSurvivesJoinsAndTheSolveKey)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("here", {0}));
  add_child(root, make_node("moved", {0}, translation(1, 0, 0)));
  add_child(root, make_node("other", {1}));
  load(make_scene(
      root, {box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), box_mesh({-0.5f, 0.5f, -0.5f}, {0.5f, 1, 0.5f})}));
  const double s = pieces[0]->scale;
  const Point3 here(0, 0, 0.5 * s), moved(1 * s, 0, 0.5 * s);
  draw_frame_without_boxes();
  EXPECT_EQ(id_at(here), 1);
  EXPECT_EQ(id_at(moved), 2);
  const std::vector<GLubyte> assembled = model_rows();
  onKeyboard('0', 0, 0);
  ASSERT_EQ(status, SOLVED);
  draw_frame_without_boxes();
  // Both copies are drawn by the one piece left, and the picture is the same.
  EXPECT_EQ(id_at(here), id_at(moved));
  EXPECT_NE(id_at(here), 0);
  EXPECT_TRUE(model_rows() == assembled);
}

TEST_F(Frame, BackFacesShowWhateverTheMaterialSays)
{
  // A quad wound to face away from the camera, in a material that says it is one-sided, says
  // nothing, or says it is two-sided: a player sees every face from both sides.
  for (const int* two_sided : {static_cast<const int*>(nullptr), &ZERO, &ONE}) {
    SetUp();
    aiNode* root = make_node("root", {});
    add_child(root, make_node("quad", {0}));
    auto s = make_scene(root, {make_mesh({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {{0, 1, 2}, {0, 2, 3}})});
    if (two_sided) s->mMaterials[0]->AddProperty(two_sided, 1, AI_MATKEY_TWOSIDED);
    load(std::move(s));
    draw_frame();
    const char* what = !two_sided ? "no word" : *two_sided ? "two-sided" : "one-sided";
    EXPECT_EQ(centre_id(), 1) << what;
    EXPECT_FALSE(is_background(pixel_color(window_width / 2 + 20, window_height / 2 + 20))) << what;
  }
}

TEST_F(Frame, AModelFarFromTheOriginStartsInView)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("far", {0}));
  load(make_scene(root, {box_mesh({1000, 1000, 1000}, {1001, 1001, 1001})}));
  face_the_model(scene);
  draw_frame();
  EXPECT_EQ(centre_id(), 1);
  // A model about the origin starts where the camera always started.
  SetUp();
  aiNode* centred = make_node("root", {});
  add_child(centred, make_node("box", {0}));
  load(make_scene(centred, {box_mesh({-1, -1, -1}, {1, 1, 1})}));
  face_the_model(scene);
  EXPECT_EQ(camera.position(), aiVector3D(0, 0, 3));
  EXPECT_EQ(camera.target(), aiVector3D(0, 0, 2));
}

TEST_F(Frame, BrokenModelsAreWoundClockwise)
{
  GLint winding = 0;
  setenv("MODEL_IS_BROKEN", "", 1);
  set_fixed_gl_state();
  glGetIntegerv(GL_FRONT_FACE, &winding);
  EXPECT_EQ(winding, GL_CW);
  unsetenv("MODEL_IS_BROKEN");
  glFrontFace(GL_CCW);
  set_fixed_gl_state();
  glGetIntegerv(GL_FRONT_FACE, &winding);
  EXPECT_EQ(winding, GL_CCW);
}

// Pixels of the frame in this colour, give or take the driver's rounding.
int pixels_of_colour(const std::array<int, 3>& colour)
{
  int count = 0;
  for (const auto& c : frame_colours()) {
    count += std::abs(c[0] - colour[0]) <= 2 && std::abs(c[1] - colour[1]) <= 2 && std::abs(c[2] - colour[2]) <= 2;
  }
  return count;
}

TEST_F(Frame, SelectedPieceDrawsItsWireBoxButPickingSeesOnlySurfaces)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("box", {0}));
  load(make_scene(root, {box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})}));
  const std::array<int, 3> cyan{76, 255, 255};
  draw_frame_without_boxes();
  EXPECT_EQ(pixels_of_colour(cyan), 0);
  const std::vector<GLubyte> without_box = stencil_values();
  pieces[0]->selected = true;
  draw_frame();
  EXPECT_GT(pixels_of_colour(cyan), 100);
  EXPECT_TRUE(stencil_values() == without_box);
  // A piece that another has absorbed draws nothing, its box neither.
  aiNode* two = make_node("root", {});
  add_child(two, make_node("emptied", {0}));
  add_child(two, make_node("absorber", {1}));
  reset_game();
  reshape(900, 600);
  load(make_scene(two, {box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), box_mesh({2, 0, 0}, {3, 1, 1})}));
  pieces[1]->merge(*pieces[0]);
  pieces[1]->offset = aiVector3D(0, 50, 0);
  pieces[0]->selected = true;
  pick_pending = false;
  draw_frame();
  EXPECT_EQ(pixels_of_colour(cyan), 0);
}

TEST_F(Frame, CrosshairArmsLeaveTheCentreAlone)
{
  draw_frame();
  const int cx = window_width / 2, cy = window_height / 2;
  auto red_near = [](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const auto c = pixel_color(x + dx, y + dy);
        if (c[0] > 100 && c[1] < 60 && c[2] < 60) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(red_near(cx - 7, cy));
  EXPECT_TRUE(red_near(cx + 7, cy));
  EXPECT_TRUE(red_near(cx, cy - 7));
  EXPECT_TRUE(red_near(cx, cy + 7));
  EXPECT_FALSE(red_near(cx - 20, cy));
  EXPECT_TRUE(is_background(pixel_color(cx, cy)));
  EXPECT_TRUE(is_background(pixel_color(cx - 2, cy)));
}

// A square facing the camera that fills the view, white from its vertex colours; drawn as outlines
// when its material says so, which leaves GL drawing polygons as outlines after it.
std::unique_ptr<aiScene> white_wall(bool wireframe)
{
  aiMesh* wall = make_mesh({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, {{0, 1, 2}, {0, 2, 3}});
  wall->mColors[0] = new aiColor4D[4];
  std::fill(wall->mColors[0], wall->mColors[0] + 4, aiColor4D(1, 1, 1, 1));
  aiNode* root = make_node("root", {});
  add_child(root, make_node("wall", {0}));
  std::unique_ptr<aiScene> scene = make_scene(root, {wall});
  const int on = wireframe ? 1 : 0;
  scene->mMaterials[0]->AddProperty(&on, 1, AI_MATKEY_ENABLE_WIREFRAME);
  return scene;
}

TEST_F(Frame, CrosshairIsFullRedOnWholePixelsWithADarkRimOverWhite)
{
  const int cx = window_width / 2, cy = window_height / 2;
  const std::array<int, 3> red{255, 0, 0}, white{255, 255, 255};
  for (bool wireframe : {false, true}) {
    SCOPED_TRACE(wireframe ? "after a wireframe material" : "over a white wall");
    reset_game();
    reshape(900, 600);
    load(white_wall(wireframe));
    draw_frame_without_boxes();
    for (int out : {5, 7, 10}) {
      EXPECT_EQ(pixel_color(cx - out, cy), red) << out;
      EXPECT_EQ(pixel_color(cx + out, cy), red) << out;
      EXPECT_EQ(pixel_color(cx, cy - out), red) << out;
      EXPECT_EQ(pixel_color(cx, cy + out), red) << out;
    }
    // Beside each arm, a dark rim; beyond it and at the centre, the wall.
    for (const auto& rim : {std::make_pair(cx - 7, cy + 1), std::make_pair(cx - 7, cy - 1),
                            std::make_pair(cx + 1, cy + 7), std::make_pair(cx - 1, cy - 7)}) {
      const auto c = pixel_color(rim.first, rim.second);
      EXPECT_LT(std::max({c[0], c[1], c[2]}), 60) << rim.first << ", " << rim.second;
    }
    if (wireframe) continue;
    EXPECT_EQ(pixel_color(cx - 7, cy + 2), white);
    EXPECT_EQ(pixel_color(cx, cy), white);
    EXPECT_EQ(pixel_color(cx - 3, cy), white);
  }
}

bool white_in(int x0, int y0, int x1, int y1)
{
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto c = pixel_color(x, y);
      if (c[0] > 200 && c[1] > 200 && c[2] > 200) return true;
    }
  }
  return false;
}

TEST_F(Frame, TextsStandInTheirCorners)
{
  draw_frame();
  EXPECT_TRUE(white_in(0, 0, 100, 30));
  EXPECT_TRUE(white_in(window_width - 100, window_height - 30, window_width, window_height));
  // The help key is pointed out at the start of a game, and no longer once play is under way.
  EXPECT_TRUE(white_in(0, window_height - 30, 80, window_height));
  sys_time = 20000;
  draw_frame();
  EXPECT_FALSE(white_in(0, window_height - 30, 200, window_height));
}

// Pixels of a region whose channels are all at least `floor`.
int pixels_at_least(int floor, int x0, int y0, int x1, int y1)
{
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto c = pixel_color(x, y);
      count += c[0] >= floor && c[1] >= floor && c[2] >= floor ? 1 : 0;
    }
  }
  return count;
}

TEST_F(Frame, ClockEndsInsideTheWindowAtAThousandSeconds)
{
  sys_time = 1000000;
  draw_frame();
  EXPECT_TRUE(white_in(window_width - 120, window_height - 30, window_width - 8, window_height));
  EXPECT_FALSE(white_in(window_width - 6, window_height - 30, window_width, window_height));
}

TEST_F(Frame, WinTextIsBrightWhateverTheClock)
{
  status = SOLVED;
  for (int clock : {0, 255, 256, 1000, 65536, 123457, 7000000}) {
    sys_time = clock;
    draw_frame();
    // Every channel of the text's colour at half or more, far above the background's tenth.
    EXPECT_GT(pixels_at_least(128, 0, window_height - 30, 260, window_height), 100) << "clock " << clock;
  }
}

TEST_F(Frame, WinTextCountsPlayTime)
{
  struct Case {
    bool opening;
    int solved;
    const char* text;
  } cases[] = {
      {true, 67400, "You Win! Time used: 60"},
      {true, 9000, "You Win! Time used:  2"},
      {false, 3000, "You Win! Time used:  3"},
      {false, 67400, "You Win! Time used: 67"},
  };
  for (const Case& c : cases) {
    opening_sequence = c.opening;
    solved_time = c.solved;
    EXPECT_EQ(win_text(), c.text);
  }
}

TEST_F(Frame, NextFrameUsesTheNewWindowSize)
{
  reshape(400, 300);
  draw_frame();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 400);
  EXPECT_EQ(viewport[3], 300);
  const auto c = pixel_color(200 - 7, 150);
  const auto below = pixel_color(200 - 7, 149);
  EXPECT_TRUE(c[0] > 100 || below[0] > 100);
  // Odd sizes round the centre down.
  reshape(901, 601);
  draw_frame();
  EXPECT_TRUE(is_background(pixel_color(450, 300)));
  EXPECT_FALSE(is_background(pixel_color(443, 300)) && is_background(pixel_color(443, 299)));
}

}  // namespace
