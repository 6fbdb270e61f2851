// The floor under the model and the held piece's shadow on it: where they lie, that they are
// never picked, and that they hide no piece.

#include <gtest/gtest.h>

#include <array>

#include "gl_window.h"
#include "play/picking.h"
#include "row_of_boxes.h"

namespace {

class Floor : public RowOfBoxes {
 protected:
  // The row of boxes, its floor laid as the game lays it, seen from above and in front.
  void SetUp() override
  {
    RowOfBoxes::SetUp();
    load_row();
    face_the_model(scene);
    look_from(aiVector3D(0, 1.2f, 2.2f), aiVector3D(0, -0.2f, 0));
  }

  void look_from(const aiVector3D& eye, const aiVector3D& at)
  {
    camera = Camera(eye, at, eye + aiVector3D(0, 1, 0), 0.1f);
    camera.on_mouse(0, 0);
  }

  std::array<int, 3> colour_at(const Point3& world)
  {
    const Point2 p = project(world);
    return pixel_color(static_cast<int>(p.x()), static_cast<int>(p.y()));
  }

  // Some pixel within two of where the world point lands is drawn: the grid's lines are one pixel
  // wide.
  bool drawn_around(const Point3& world)
  {
    const Point2 p = project(world);
    for (int dx = -2; dx <= 2; ++dx) {
      for (int dy = -2; dy <= 2; ++dy) {
        if (!is_background(pixel_color(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy))) return true;
      }
    }
    return false;
  }

  int id_at(const Point3& world)
  {
    const Point2 p = project(world);
    return Util::inspect(static_cast<int>(p.x()), static_cast<int>(p.y()));
  }

  Point3 on_floor(double x, double z) const { return Point3(x, floor_plane.height, z); }
};

int brightness(const std::array<int, 3>& c)
{
  return c[0] + c[1] + c[2];
}

TEST_F(Floor, LiesUnderTheModelItsWholeLengthAndIsNeverPicked)
{
  draw_frame_without_boxes();
  const double lowest = -0.5 * pieces[0]->scale;
  EXPECT_LT(floor_plane.height, lowest);
  EXPECT_GT(floor_plane.height, lowest - 0.05);
  // In front of each box, a line of the grid runs across, and names no piece.
  for (double x : {-0.33, 0.0, 0.33}) {
    const Point3 p = on_floor(x, 0.5);
    EXPECT_TRUE(drawn_around(p)) << x;
    EXPECT_EQ(id_at(p), 0) << x;
  }
  // The boxes stand on it, drawn and picked as before.
  EXPECT_EQ(id_at(Point3(0.33, 0, 0.17)), 3);
  // Beyond four model sizes out it has faded into the background.
  const Point3 far_out = on_floor(2.5, -3.5);
  const Point2 seen = project(far_out);
  ASSERT_TRUE(seen.x() > 0 && seen.x() < window_width && seen.y() > 0 && seen.y() < window_height);
  EXPECT_FALSE(drawn_around(far_out));
  EXPECT_TRUE(drawn_around(on_floor(1.0, -1.8)));
}

TEST_F(Floor, AHeldPiecesShadowLiesOnTheFloorStraightBelowIt)
{
  Model& held = *pieces[2];
  held.offset = aiVector3D(0, 0.5f, 0);
  const Point3 c = held.center();
  // Beside the line down to the shadow's middle, within the shadow, between the grid's lines.
  const Point3 under = on_floor(c.x() + 0.03, c.z() + 0.03);
  draw_frame_without_boxes();
  const std::array<int, 3> bare = colour_at(under);
  grab = held.id;
  held.selected = true;
  draw_frame();
  const std::array<int, 3> shaded = colour_at(under);
  EXPECT_LT(brightness(shaded), brightness(bare) - 30) << "no shadow under the held piece";
  EXPECT_EQ(id_at(under), 0);
  // Away from below the piece, on a line of the grid, the floor is as it was.
  const Point3 aside = on_floor(c.x() - 0.6, 0.5);
  grab = 0;
  held.selected = false;
  draw_frame_without_boxes();
  const int before = brightness(colour_at(aside));
  grab = held.id;
  held.selected = true;
  draw_frame();
  EXPECT_NEAR(brightness(colour_at(aside)), before, 3);
}

TEST_F(Floor, APieceBelowTheFloorIsStillSeenAndPicked)
{
  look_from(aiVector3D(-0.33f, 1.5f, 1.0f), aiVector3D(-0.33f, -0.6f, 0));
  Model& sunk = *pieces[0];
  const Point3 place(-0.33, -0.6, 0);
  // Moved far off, the floor alone is seen there.
  sunk.offset = aiVector3D(100, 0, 0);
  draw_frame_without_boxes();
  const std::array<int, 3> floor_alone = colour_at(place);
  // Sunk below the floor, right there.
  sunk.offset = aiVector3D(0, -0.6f, 0);
  ASSERT_LT(sunk.center().y() + sunk.radius / 2, floor_plane.height);
  draw_frame_without_boxes();
  const std::array<int, 3> seen = colour_at(place);
  EXPECT_GT(std::abs(brightness(seen) - brightness(floor_alone)), 40) << "the sunk box is hidden";
  EXPECT_EQ(id_at(place), sunk.id);
}

}  // namespace
