// What the HUD tells the player: joins made, a hint after a miss, the finished model in a corner,
// the controls; and raising and lowering a held piece.

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <array>
#include <string>
#include <vector>

#include "drawing/display.h"
#include "drawing/hud.h"
#include "fixtures.h"
#include "gl_window.h"
#include "play/camera.h"
#include "play/picking.h"
#include "play/rules.h"
#include "row_of_boxes.h"
#include "shell/state.h"

namespace {

class Hud : public RowOfBoxes {
 protected:
  void SetUp() override
  {
    RowOfBoxes::SetUp();
    load_row();
    // Well into play: the help key is no longer pointed out.
    sys_time = 20000;
  }

  // Pixels of a window region that are not the background.
  int drawn_in(int x0, int y0, int x1, int y1)
  {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) count += is_background(pixel_color(x, y)) ? 0 : 1;
    }
    return count;
  }

  int progress_pixels() { return drawn_in(window_width - 160, 0, window_width, 28); }
  std::vector<std::array<int, 3>> progress_line()
  {
    std::vector<std::array<int, 3>> line;
    for (int y = 0; y < 28; ++y) {
      for (int x = window_width - 160; x < window_width; ++x) line.push_back(pixel_color(x, y));
    }
    return line;
  }
  // Which pixels of the bottom-right corner, where the progress line stands, are not background.
  std::vector<bool> progress_mask()
  {
    std::vector<bool> mask;
    for (int y = 0; y < 28; ++y) {
      for (int x = window_width - 160; x < window_width; ++x) mask.push_back(!is_background(pixel_color(x, y)));
    }
    return mask;
  }
  // The frame shows `text`, and nothing else, where the progress line stands: the same corner of
  // a frame that holds only `text`, right-aligned as the game places the line.
  bool shows_progress(const std::string& text)
  {
    draw_frame();
    const std::vector<bool> drawn = progress_mask();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, window_width, 0, window_height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    const int width = glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>(text.c_str()));
    render_string(text.c_str(), static_cast<float>(window_width - width - 8), 6, 0);
    return drawn == progress_mask();
  }
  // The line over the bottom row, in the middle.
  int hint_pixels() { return drawn_in(100, 24, 800, 50); }
  int preview_pixels()
  {
    return drawn_in(window_width - 160, window_height - 180, window_width - 8, window_height - 30);
  }
};

TEST_F(Hud, ProgressCountsTheJoinsAfterEachJoinAndTheSolveKey)
{
  EXPECT_EQ(progress_text(), "Joined 0 of 2");
  EXPECT_TRUE(shows_progress("Joined 0 of 2"));
  draw_frame();
  EXPECT_GT(progress_pixels(), 20);
  const auto none = progress_line();
  EXPECT_EQ(joins_needed(), 2);
  press('e');
  press('e');
  ASSERT_EQ(merged, 1);
  EXPECT_EQ(progress_text(), "Joined 1 of 2");
  EXPECT_TRUE(shows_progress("Joined 1 of 2"));
  draw_frame();
  const auto one = progress_line();
  EXPECT_NE(one, none);
  sys_time += FLASH_MS;
  press('0');
  ASSERT_EQ(merged, 2);
  EXPECT_EQ(progress_text(), "Joined 2 of 2");
  EXPECT_TRUE(shows_progress("Joined 2 of 2"));
  draw_frame();
  const auto two = progress_line();
  EXPECT_NE(two, one);
  EXPECT_NE(two, none);
}

TEST_F(Hud, NoProgressLineWhileTheModelIsCut)
{
  status = CUTTING;
  EXPECT_EQ(progress_text(), "");
  EXPECT_TRUE(shows_progress(""));
}

TEST_F(Hud, AJoinFlashesTheAbsorbersOutline)
{
  auto yellow = [this] {
    int count = 0;
    for (int y = 100; y < 500; ++y) {
      for (int x = 200; x < 700; ++x) {
        const auto c = pixel_color(x, y);
        count += c[0] > 200 && c[1] > 180 && c[2] < 120 ? 1 : 0;
      }
    }
    return count;
  };
  draw_frame();
  EXPECT_EQ(yellow(), 0);
  press('e');
  press('e');
  ASSERT_EQ(merged, 1);
  draw_frame();
  EXPECT_GT(yellow(), 100);
  sys_time += FLASH_MS;
  draw_frame();
  EXPECT_EQ(yellow(), 0);
}

TEST_F(Hud, AMissShowsWhichWayToMoveThePieceForThreeSeconds)
{
  draw_frame();
  EXPECT_EQ(hint_pixels(), 0);
  press('e');
  ASSERT_EQ(grab, 2);
  for (int step = 0; step < 4; ++step) press('w');
  press('e');
  ASSERT_EQ(merged, 0);
  // Carried four steps of 0.1 along the view, in a world where the model's size is 1: its
  // centre stands 0.52 from either neighbour's, against 0.33 in the model.
  EXPECT_EQ(hud.hint, "Missed: 19 % too far from its neighbour; move it 40 % towards you");
  draw_frame();
  EXPECT_GT(hint_pixels(), 50);
  sys_time += HINT_MS - 1;
  draw_frame();
  EXPECT_GT(hint_pixels(), 50);
  sys_time += 1;
  draw_frame();
  EXPECT_EQ(hint_pixels(), 0);
}

// Once every piece is joined, where one piece should have gone means nothing: the hint of the last
// miss goes with the win.
TEST_F(Hud, AGameWonHidesTheHintOfTheLastMiss)
{
  press('e');
  ASSERT_EQ(grab, 2);
  for (int step = 0; step < 4; ++step) press('w');
  press('e');
  ASSERT_EQ(merged, 0);
  draw_frame();
  ASSERT_GT(hint_pixels(), 50);
  press('0');
  ASSERT_EQ(status, SOLVED);
  draw_frame();
  EXPECT_EQ(hint_pixels(), 0);
}

// GL draws none of a text whose start lies left of the window: a hint wider than the window went
// unseen until it was broken in two where it names the way.
TEST_F(Hud, AHintTooWideForTheWindowGoesOnTwoLines)
{
  const auto lower = [this] { return drawn_in(0, 24, window_width, 50); };
  const auto upper = [this] { return drawn_in(0, 50, window_width, 72); };
  draw_frame();
  EXPECT_EQ(lower(), 0);
  EXPECT_EQ(upper(), 0);
  hud.hint =
      "Missed: 150 % too far from its neighbour, on the wrong side, and further off than the window is wide; "
      "move it 250 % left and a little up, then well towards you";
  ASSERT_GT(glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>(hud.hint.c_str())),
            window_width);
  hud.hint_until = sys_time + HINT_MS;
  draw_frame();
  EXPECT_GT(lower(), 50);
  EXPECT_GT(upper(), 50);
}

TEST_F(Hud, PreviewComesAndGoesAndNeverChangesWhatIsPicked)
{
  draw_frame();
  EXPECT_EQ(preview_pixels(), 0);
  const std::vector<GLubyte> stencil = stencil_values();
  press('p');
  ASSERT_TRUE(hud.preview);
  draw_frame();
  EXPECT_GT(preview_pixels(), 5000);
  EXPECT_TRUE(stencil_values() == stencil) << "the preview wrote into the stencil buffer";
  EXPECT_EQ(Util::inspect(window_width / 2, window_height / 2), 2);
  press('p');
  draw_frame();
  EXPECT_EQ(preview_pixels(), 0);
}

TEST_F(Hud, HelpListsTheControlsUntilAskedAgain)
{
  // The middle box fills the centre; the help panel darkens it.
  draw_frame();
  const auto plain = pixel_color(window_width / 2, window_height / 2 + 40);
  press('h');
  draw_frame();
  const auto helped = pixel_color(window_width / 2, window_height / 2 + 40);
  EXPECT_LT(helped[0] + helped[1] + helped[2], plain[0] + plain[1] + plain[2]);
  EXPECT_GT(drawn_in(window_width / 2 - 200, window_height / 2 - 100, window_width / 2 + 200, window_height / 2 + 100),
            1000);
  press('h');
  draw_frame();
  EXPECT_EQ(pixel_color(window_width / 2, window_height / 2 + 40), plain);
}

TEST_F(Hud, RiseAndSinkCarryTheHeldPieceByOneStep)
{
  press('e');
  ASSERT_EQ(grab, 2);
  const aiVector3D eye = camera.position();
  press('r');
  EXPECT_NEAR(camera.position().y - eye.y, 0.1f, 1e-6);
  EXPECT_EQ(camera.position().x, eye.x);
  EXPECT_EQ(camera.position().z, eye.z);
  EXPECT_NEAR(pieces[1]->offset.y, 0.1f, 1e-6);
  press('f');
  press('f');
  EXPECT_NEAR(camera.position().y - eye.y, -0.1f, 1e-6);
  EXPECT_NEAR(pieces[1]->offset.y, -0.1f, 1e-6);
  EXPECT_EQ(pieces[0]->offset, aiVector3D(0, 0, 0));
}

}  // namespace
