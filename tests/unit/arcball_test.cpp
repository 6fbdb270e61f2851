// The arcball and the rotation library, against hand-worked numbers.

#include <gtest/gtest.h>

#include <cmath>

#include "arcball/Arcball.h"
#include "fixtures.h"
#include "play/camera.h"
#include "play/input.h"
#include "shell/state.h"

namespace {

// One kernel for the whole suite; static members such as combineRotations are reached through this
// name as well.
typedef Arcball<Kernel> Ball;

// Compares component by component with an absolute tolerance, so an axis of the opposite sign
// fails even when it describes the same line.
void expect_near(const Vector3& actual, const Vector3& expected, double tolerance = 1e-9)
{
  EXPECT_NEAR(actual.x(), expected.x(), tolerance);
  EXPECT_NEAR(actual.y(), expected.y(), tolerance);
  EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

// A unit ball at the origin seen from (0, 0, 5).
Ball ball_seen_from_front()
{
  Ball ball;
  // The view vector runs from the eye to the centre with its full length of 5; it is not a unit
  // vector. No mode is set here, and the tests that leave it so get sphere mode.
  ball.initialize(1.0, Point3(0, 0, 5), Vector3(0, 0, -5), Vector3(0, 1, 0), Point3(0, 0, 0));
  return ball;
}

TEST(Arcball, EqualPointsGiveTheIdentity)
{
  Ball ball = ball_seen_from_front();
  // A start without a move is enough for getRotation: the drag then ends where it began. The
  // identity is angle 0 about +z, not about a zero axis.
  ball.start(Point3(0.1, 0.1, 4));
  const Rotation3 r = ball.getRotation();
  expect_near(r.axis, Vector3(0, 0, 1));
  EXPECT_EQ(r.angle, 0);
}

TEST(Arcball, DragAcrossTheBallTurnsTwiceTheArc)
{
  Ball ball = ball_seen_from_front();
  // Rays from the eye through the front of the sphere and a little to its right.
  ball.start(Point3(0, 0, 4));
  // This ray has direction (0.1, 0, -1) and meets the sphere near (0.409, 0, 0.913), about 0.421
  // rad from +z, so the expected turn is about 0.842 rad.
  ball.move(Point3(0.1, 0, 4));
  const Rotation3 r = ball.getRotation();
  // The hit directions are (0, 0, 1) and one turned towards +x: the axis is +y and the angle
  // twice the arc between them.
  expect_near(r.axis, Vector3(0, 1, 0));
  // With the ball centred on the origin and the ray in the plane y = 0, the hit's x and z are the
  // sine and cosine of the arc, which is what atan2 needs.
  const auto hit = findRaySphereIntersection<Kernel>(Point3(0, 0, 0), 1.0, Point3(0, 0, 5), Vector3(0.1, 0, -1));
  // On a miss the second member still holds a point, one that is not on the sphere, so the arc may
  // be taken only after this check.
  ASSERT_TRUE(hit.first);
  const double arc = std::atan2(hit.second.x(), hit.second.z());
  EXPECT_NEAR(r.angle, 2 * arc, 1e-9);
}

// Sphere mode with rays that miss: one miss gives the identity; two misses, also when the eye is
// inside the ball, fall back on the plane facing the eye and spin about the line of sight.
TEST(Arcball, MissesInSphereMode)
{
  struct Case {
    const char* what;
    double radius;
    Point3 start, move;
    // In the last two cases the points lie a quarter turn apart round the line of sight, and the
    // doubling makes that M_PI.
    double angle;
  } cases[] = {
      {"one ray missing", 1.0, Point3(0, 0, 4), Point3(3, 0, 4), 0},
      {"both rays missing", 1.0, Point3(3, 0, 4), Point3(0, 3, 4), M_PI},
      {"the eye inside the ball", 10.0, Point3(1, 0, 4), Point3(0, 1, 4), M_PI},
  };
  for (const Case& c : cases) {
    // A new ball for each case keeps a start point from carrying over into the next.
    Ball ball;
    ball.initialize(c.radius, Point3(0, 0, 5), Vector3(0, 0, -5), Vector3(0, 1, 0), Point3(0, 0, 0));
    ball.start(c.start);
    ball.move(c.move);
    const Rotation3 r = ball.getRotation();
    EXPECT_NEAR(r.angle, c.angle, 1e-9) << c.what;
    // One check serves all the cases, since the identity also has +z as its axis.
    expect_near(r.axis, Vector3(0, 0, 1));
  }
}

TEST(Arcball, PlaneModeReportsPlaneMissesAsTheyAre)
{
  Ball ball = ball_seen_from_front();
  ball.setMode(1);
  ball.start(Point3(1, 0, 4));
  ball.move(Point3(0, 1, 4));
  Rotation3 r = ball.getRotation();
  expect_near(r.axis, Vector3(0, 0, 1));
  EXPECT_NEAR(r.angle, M_PI, 1e-9);
  // A ray pointing away from the plane misses, and a miss gives the identity.
  ball.start(Point3(0, 0, 6));
  // This second ray does reach the plane; the miss at the start alone is enough to give the
  // identity. The new start also replaces the one from the drag above.
  ball.move(Point3(0, 1, 4));
  r = ball.getRotation();
  EXPECT_EQ(r.angle, 0);
  expect_near(r.axis, Vector3(0, 0, 1));
}

TEST(ArcballDeathTest, RotationWithoutStartAsserts)
{
#ifdef NDEBUG
  // The skip returns from the test, so the death check below is not reached where assert does
  // nothing.
  GTEST_SKIP() << "assertions are compiled out of this build";
#endif
  Ball ball = ball_seen_from_front();
  // The statement runs in a child process, and the pattern must match what that process writes to
  // stderr: initialize alone does not make a rotation available, start has to come first.
  EXPECT_DEATH(ball.getRotation(), "startPosValid_");
}

TEST(Arcball, ADragInTheGameTurnsThePieceAndPrintsNothing)
{
  // The game's state is global, so it is cleared before the test and again at the end, to leave
  // nothing for other tests.
  reset_game();
  aiNode* root = make_node("root", {});
  add_child(root, make_node("box", {0}));
  const std::unique_ptr<aiScene> s = make_scene(root, {box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})});
  load_model(s.get());
  camera = Camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
  // In a window of 900 by 600 the drag below starts at the exact middle, (450, 300), and goes 30
  // pixels to the right.
  window_width = 900;
  window_height = 600;
  grab = 1;
  piece_rotating = true;
  const Point3 eye(0, 0, 3);
  // The eye must agree with the camera set above, and the view vector is the centre minus the eye,
  // so the ball is aimed at the piece wherever loading has put it.
  arcball.initialize(pieces[0]->radius, eye, pieces[0]->center() - eye, Vector3(0, 1, 0), pieces[0]->center());
  ::testing::internal::CaptureStderr();
  arcball_rotate(Point2(450, 300), Point2(480, 300));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Only a lower bound: the exact angle depends on the projection and on the radius of the loaded
  // piece.
  EXPECT_GT(pieces[0]->rotation.angle, 0.01);
  reset_game();
}

TEST(Rotations, QuarterTurnsComposeInOrder)
{
  const Rotation3 about_x(Vector3(1, 0, 0), M_PI / 2);
  const Rotation3 about_y(Vector3(0, 1, 0), M_PI / 2);
  // The first argument is applied first. As quaternions this is the y turn times the x turn, (1/2;
  // 1/2, 1/2, -1/2): the scalar 1/2 gives 2 acos(1/2) = 2 pi / 3, and the order decides the sign
  // of z.
  const Rotation3 xy = Ball::combineRotations(about_x, about_y);
  EXPECT_NEAR(xy.angle, 2 * M_PI / 3, 1e-12);
  expect_near(xy.axis, Vector3(1, 1, -1) / std::sqrt(3.0));
  const Rotation3 yx = Ball::combineRotations(about_y, about_x);
  expect_near(yx.axis, Vector3(1, 1, 1) / std::sqrt(3.0));
}

TEST(Rotations, IdentitiesComposeToAngleZeroAboutTheZeroVector)
{
  const Rotation3 identity(Vector3(0, 0, 1), 0);
  // The vector part is zero, so no axis can be recovered from it. This differs from getRotation,
  // whose identity keeps +z, and callers cannot count on a unit axis at angle 0.
  const Rotation3 r = Ball::combineRotations(identity, identity);
  EXPECT_EQ(r.angle, 0);
  EXPECT_EQ(r.axis, Vector3(0, 0, 0));
}

TEST(Rotations, CosinesRoundedPastOneGiveAnAngleNotNan)
{
  // The nearest doubles outside [-1, 1], where acos would return NaN. Held to the range they give
  // 2 acos(1) = 0 and 2 acos(-1) = 2 pi.
  for (double scalar : {std::nextafter(1.0, 2.0), std::nextafter(-1.0, -2.0)}) {
    const Rotation3 r = quaternionToRotation(Quaternion<Kernel>(scalar, Vector3(1e-9, 0, 0)));
    EXPECT_FALSE(std::isnan(r.angle)) << scalar;
    EXPECT_NEAR(r.angle, scalar > 0 ? 0 : 2 * M_PI, 1e-12);
  }
}

TEST(Rotations, UnitVectorsNinetyDegreesApartGiveHalfATurnAboutZ)
{
  // For pure quaternions j / i = k: the scalar is 0, so the angle is 2 acos(0) = pi, twice the 90
  // degrees between the vectors.
  const Quaternion<Kernel> q = Quaternion<Kernel>(0, Vector3(0, 1, 0)) / Quaternion<Kernel>(0, Vector3(1, 0, 0));
  const Rotation3 r = quaternionToRotation(q);
  EXPECT_NEAR(r.angle, M_PI, 1e-12);
  expect_near(r.axis, Vector3(0, 0, 1));
  // Opposite vectors: a full turn about the zero vector.
  const Rotation3 full =
      quaternionToRotation(Quaternion<Kernel>(0, Vector3(-1, 0, 0)) / Quaternion<Kernel>(0, Vector3(1, 0, 0)));
  // Here -i / i = -1, so the angle is 2 acos(-1) and the vector part vanishes.
  EXPECT_NEAR(full.angle, 2 * M_PI, 1e-12);
  EXPECT_EQ(full.axis, Vector3(0, 0, 0));
}

TEST(VectorHelpers, NormaliseNormAndSquare)
{
  // A zero vector comes back unchanged instead of being divided by its zero length.
  EXPECT_EQ(normalize<Kernel>(Vector3(0, 0, 0)), Vector3(0, 0, 0));
  expect_near(normalize<Kernel>(Vector3(3, 0, 4)), Vector3(0.6, 0, 0.8));
  EXPECT_EQ(norm<Kernel>(Vector3(3, 0, 4)), 5);
  EXPECT_EQ(sqr(-3), 9);
}

TEST(RayHelpers, ClosestPointOnRay)
{
  EXPECT_EQ(closestPointOnRay<Kernel>(Point3(0, 0, 0), Vector3(1, 0, 0), Point3(2, 5, 0)), Point3(2, 0, 0));
  // Behind the origin: the origin itself.
  EXPECT_EQ(closestPointOnRay<Kernel>(Point3(1, 1, 1), Vector3(1, 0, 0), Point3(-5, 0, 0)), Point3(1, 1, 1));
}

TEST(RayHelpers, SphereMissReportsThePointNearestTheCentre)
{
  // The ray passes the centre at distance 2, so the point returned lies on the ray but off the
  // sphere; the flag must be read first.
  const auto miss = findRaySphereIntersection<Kernel>(Point3(0, 0, 0), 1.0, Point3(-5, 2, 0), Vector3(1, 0, 0));
  EXPECT_FALSE(miss.first);
  EXPECT_EQ(miss.second, Point3(0, 2, 0));
  // A direction of length 2 does not shift the hit, and of the two crossings at x = -1 and x = 1
  // the nearer one is returned.
  const auto hit = findRaySphereIntersection<Kernel>(Point3(0, 0, 0), 1.0, Point3(-5, 0, 0), Vector3(2, 0, 0));
  EXPECT_TRUE(hit.first);
  EXPECT_EQ(hit.second, Point3(-1, 0, 0));
}

TEST(RayHelpers, PlaneCases)
{
  const Point3 origin(0, 0, 0);
  const Vector3 up(0, 0, 1);
  struct Case {
    Point3 ray_origin;
    Vector3 direction;
    bool hit;
    // On a miss this is the ray's own origin, unlike the sphere test, which returns the nearest
    // point. A ray lying in the plane also returns its origin, but as a hit.
    Point3 point;
  } cases[] = {
      {Point3(1, 1, 5), Vector3(0, 0, -1), true, Point3(1, 1, 0)},  // straight down onto it
      {Point3(1, 1, 0), Vector3(1, 0, 0), true, Point3(1, 1, 0)},   // lying in the plane
      {Point3(1, 1, 5), Vector3(1, 0, 0), false, Point3(1, 1, 5)},  // parallel, above
      {Point3(1, 1, 5), Vector3(0, 0, 1), false, Point3(1, 1, 5)},  // pointing away
  };
  for (const Case& c : cases) {
    const auto result = findRayPlaneIntersection<Kernel>(origin, up, c.ray_origin, c.direction);
    EXPECT_EQ(result.first, c.hit) << c.ray_origin << " -> " << c.direction;
    EXPECT_EQ(result.second, c.point) << c.ray_origin << " -> " << c.direction;
  }
}

}  // namespace
