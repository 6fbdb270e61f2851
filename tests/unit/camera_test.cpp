// The free camera and its rotation helpers.

#include <gtest/gtest.h>

#include "play/camera.h"
#include "shell/state.h"
#include "util/numbers.h"

namespace {

Camera start_up_camera()
{
  // The last argument is the length of one keyboard step.
  return Camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
}

void expect_near(const aiVector3D& actual, const aiVector3D& expected, float tolerance = 1e-5f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Camera, StartsLookingDownMinusZWithAnUpVectorTakenFromTheEye)
{
  Camera camera = start_up_camera();
  expect_near(camera.position(), aiVector3D(0, 0, 3));
  expect_near(camera.target(), aiVector3D(0, 0, 2));
  // The up argument is treated as a point: (0, 1, 0) minus the eye (0, 0, 3) is (0, 1, -3), of
  // length sqrt(10). It is therefore not perpendicular to the view.
  expect_near(camera.up(), aiVector3D(0, 1, -3) / std::sqrt(10.0f));
}

TEST(Camera, SidewaysStepIsShortUntilTheFirstMouseLook)
{
  Camera camera = start_up_camera();
  const aiVector3D before = camera.on_keyboard('d');
  // The cross product of the view (0, 0, -1) and the tilted up vector is only 1 / sqrt(10) long,
  // so the step is about 0.032 instead of 0.1.
  expect_near(before, aiVector3D(0.1f / std::sqrt(10.0f), 0, 0));
  // Even a mouse move of zero pixels rebuilds the up vector square to the view, which restores the
  // full step.
  camera.on_mouse(0, 0);
  expect_near(camera.target() - camera.position(), aiVector3D(0, 0, -1));
  expect_near(camera.up(), aiVector3D(0, 1, 0));
  expect_near(camera.on_keyboard('d'), aiVector3D(0.1f, 0, 0));
  expect_near(camera.on_keyboard('a'), aiVector3D(-0.1f, 0, 0));
}

TEST(Camera, ForwardThenBackReturnsAndOtherKeysDoNothing)
{
  Camera camera = start_up_camera();
  // on_keyboard moves the camera and also returns the displacement, so both are checked.
  const aiVector3D forward = camera.on_keyboard('w');
  const aiVector3D back = camera.on_keyboard('s');
  expect_near(forward, aiVector3D(0, 0, -0.1f));
  expect_near(forward + back, aiVector3D(0, 0, 0));
  expect_near(camera.position(), aiVector3D(0, 0, 3));
  // Keys are case sensitive: 'W' is ignored although 'w' moves forward.
  for (int key : {int('W'), int('x'), int('e'), 0}) EXPECT_EQ(camera.on_keyboard(key), aiVector3D(0, 0, 0));
  expect_near(camera.position(), aiVector3D(0, 0, 3));
}

TEST(Camera, FiftyPixelsTurnOneDegree)
{
  Camera camera = start_up_camera();
  camera.on_mouse(50, 0);
  // One degree to the right of -z.
  const float rad = static_cast<float>(M_PI / 180);
  expect_near(camera.target() - camera.position(), aiVector3D(std::sin(rad), 0, -std::cos(rad)));
  // Turns add up over calls: the degree to the right stays, and 4400 pixels at 50 a degree add 88
  // downwards.
  camera.on_mouse(0, 50 * 88);
  // 88 degrees down, then a degree more; there the view stops, short of straight down.
  const float down_88 = static_cast<float>(88 * M_PI / 180);
  expect_near(camera.target() - camera.position(),
              aiVector3D(std::sin(rad) * std::cos(down_88), -std::sin(down_88), -std::cos(rad) * std::cos(down_88)),
              1e-4f);
  const float down_89 = static_cast<float>(89 * M_PI / 180);
  const aiVector3D at_limit(std::sin(rad) * std::cos(down_89), -std::sin(down_89), -std::cos(rad) * std::cos(down_89));
  // The first pass arrives at 89 degrees exactly; the others push on from there and must not move
  // the view.
  for (int pixels : {50, 50 * 90, 50 * 1000}) {
    camera.on_mouse(0, pixels);
    expect_near(camera.target() - camera.position(), at_limit, 1e-4f);
    // At the limit up.y is cos(89 degrees), about 0.017: small, but still positive.
    EXPECT_GT(camera.up().y, 0) << "the view turned upside down";
  }
  camera.on_mouse(0, -50 * 1000);
  // The limit is the same upwards, so only y changes sign.
  const aiVector3D up_limit(at_limit.x, -at_limit.y, at_limit.z);
  expect_near(camera.target() - camera.position(), up_limit, 1e-4f);
  EXPECT_GT(camera.up().y, 0);
}

TEST(Camera, PanMovesTheEyeAlongTheScreenAxes)
{
  Camera camera = start_up_camera();
  // Makes the up vector exactly +y first, so the expected pan has no z part.
  camera.on_mouse(0, 0);
  camera.on_motion(Point2(0.2, 0.3), Point2(0.2, 0.3));
  expect_near(camera.position(), aiVector3D(0, 0, 3));
  // The eye moves by the second point minus the first, unscaled.
  camera.on_motion(Point2(0, 0), Point2(0.5, 0.25));
  expect_near(camera.position(), aiVector3D(0.5f, 0.25f, 3));
  // The target is carried along with the eye, so panning does not turn the view.
  expect_near(camera.target() - camera.position(), aiVector3D(0, 0, -1));
}

TEST(Rotate, QuarterTurnAboutY)
{
  // Angles are in degrees and follow the right-hand rule: a quarter turn about +y takes +x to -z.
  expect_near(Util::rotate(90, aiVector3D(1, 0, 0), aiVector3D(0, 1, 0)), aiVector3D(0, 0, -1));
  expect_near(Util::rotate(180, aiVector3D(1, 2, 3), aiVector3D(0, 0, 1)), aiVector3D(-1, -2, 3));
  EXPECT_FLOAT_EQ(Util::to_radian(180), static_cast<float>(M_PI));
  EXPECT_FLOAT_EQ(Util::to_degree(static_cast<float>(M_PI / 2)), 90);
}

}  // namespace
