// Keyboard and mouse callbacks, driven in a real window: picking reads the frame drawn last.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <GL/freeglut.h>

#include "drawing/display.h"
#include "fixtures.h"
#include "gl_window.h"
#include "play/camera.h"
#include "play/input.h"
#include "play/rules.h"
#include "row_of_boxes.h"
#include "shell/state.h"

namespace {

typedef RowOfBoxes Play;

TEST_F(Play, OnlyWalkingAndQuittingBeforePlay)
{
  load_row();
  for (GameStatus before : {CUTTING, OBSERVING, EXPLODING}) {
    status = before;
    press('e');
    EXPECT_EQ(grab, 0);
    press('0');
    EXPECT_EQ(status, before);
    EXPECT_EQ(merged, 0);
    const aiVector3D eye = camera.position();
    press('w');
    EXPECT_NE(camera.position(), eye);
    for (Model* m : pieces) EXPECT_EQ(m->offset, aiVector3D(0, 0, 0));
  }
}

TEST_F(Play, UpperCaseLettersDoNothing)
{
  load_row();
  const aiVector3D eye = camera.position();
  for (unsigned char key : {'W', 'S', 'A', 'D', 'E', 'Q'}) press(key);
  EXPECT_EQ(camera.position(), eye);
  EXPECT_EQ(grab, 0);
}

TEST_F(Play, GrabOverTheBackgroundTakesNothing)
{
  load_row();
  for (Model* m : pieces) m->offset = aiVector3D(0, 10, 0);
  press('e');
  EXPECT_EQ(grab, 0);
  for (Model* m : pieces) EXPECT_FALSE(m->selected);
}

TEST_F(Play, CarriedPieceMovesExactlyWithTheCamera)
{
  load_row();
  press('e');
  ASSERT_EQ(grab, 2);
  EXPECT_TRUE(pieces[1]->selected);
  Camera shadow = camera;
  aiVector3D expected(0, 0, 0);
  for (unsigned char key : {'d', 'd', 'd', 'w', 'd', 'd', 'a', 's', 's', 'd', 'd'}) {
    expected += shadow.on_keyboard(key);
    press(key);
  }
  EXPECT_EQ(pieces[1]->offset, expected);
  EXPECT_EQ(pieces[0]->offset, aiVector3D(0, 0, 0));
  // Carried off past the right box and let go: no neighbour stands aligned with it.
  const std::string lines = press('e');
  EXPECT_EQ(grab, 0);
  EXPECT_FALSE(pieces[1]->selected);
  EXPECT_EQ(merged, 0);
  // Both neighbours were tried: the left one is too far, the right one on the wrong side.
  EXPECT_EQ(lines.substr(0, 5), "disp=");
  EXPECT_NE(lines.find("cos=-"), std::string::npos) << lines;
  EXPECT_EQ(pieces[1]->offset, expected);
  EXPECT_EQ(status, SOLVING);
}

TEST_F(Play, ReleaseInPlaceJoinsTheLowerIndexedNeighbour)
{
  load_row();
  press('e');
  ASSERT_EQ(grab, 2);
  EXPECT_EQ(press('e'), "disp=0.00\ncos=1.00\n");
  EXPECT_EQ(merged, 1);
  EXPECT_TRUE(pieces[0]->holds_mesh(1));
  EXPECT_FALSE(pieces[1]->holds_any_mesh());
  EXPECT_FALSE(pieces[2]->holds_mesh(1));
  EXPECT_TRUE(adjacent[0][2]);
  EXPECT_FALSE(adjacent[1][2]);
  EXPECT_EQ(status, SOLVING);
  // The joined piece is picked by its absorber's id now; the last join wins the game.
  sys_time = 4321;
  press('e');
  ASSERT_EQ(grab, 1);
  press('e');
  EXPECT_EQ(merged, 2);
  EXPECT_EQ(status, SOLVED);
  EXPECT_EQ(solved_time, 4321);
}

TEST_F(Play, SinglePieceIsWonOnTheFirstRelease)
{
  aiNode* root = make_node("root", {});
  add_child(root, make_node("only", {0}));
  load(make_scene(root, {box_mesh({-1, -1, -1}, {1, 1, 1})}));
  sys_time = 1500;
  press('e');
  ASSERT_EQ(grab, 1);
  press('e');
  EXPECT_EQ(status, SOLVED);
  EXPECT_EQ(solved_time, 1500);
}

TEST_F(Play, SolveWhileHoldingAPieceAndTheWinKeepsItsTime)
{
  load_row();
  press('e');
  ASSERT_EQ(grab, 2);
  sys_time = 5000;
  press('0');
  EXPECT_EQ(status, SOLVED);
  EXPECT_EQ(solved_time, 5000);
  EXPECT_EQ(merged, 2);
  // The middle absorbed the left (a tie: the neighbour keeps its place), then, the larger,
  // the right: the held piece holds the whole model, and has no neighbour left to try.
  for (unsigned int mesh = 0; mesh < 3; ++mesh) EXPECT_TRUE(pieces[1]->holds_mesh(mesh)) << mesh;
  EXPECT_EQ(grab, 2);
  press('d');
  EXPECT_EQ(press('e'), "");
  EXPECT_EQ(merged, 2);
  // The solve key again, later: the game stays won at the time it was won.
  sys_time = 8000;
  press('0');
  EXPECT_EQ(status, SOLVED);
  EXPECT_EQ(solved_time, 5000);
}

TEST_F(Play, TwoSeparateShellsAreWonOnceEachIsJoined)
{
  // Two pairs of touching boxes with a gap between the pairs; the crosshair on the right pair's
  // left box.
  aiNode* root = make_node("root", {});
  for (unsigned int k = 0; k < 4; ++k) add_child(root, make_node("box", {k}));
  load(make_scene(
      root, {box_mesh({-4, -0.5f, -0.5f}, {-3, 0.5f, 0.5f}), box_mesh({-3, -0.5f, -0.5f}, {-2, 0.5f, 0.5f}),
             box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), box_mesh({0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f})}));
  ASSERT_EQ(joins_needed(), 2);
  press('e');
  ASSERT_EQ(grab, 3);
  press('e');
  EXPECT_EQ(merged, 1);
  EXPECT_EQ(status, SOLVING) << "won with the left pair still apart";
  // Over to the left pair, and the same there.
  camera = Camera(aiVector3D(-0.5f, 0, 3), aiVector3D(-0.5f, 0, -5), aiVector3D(0, 1, 0), 0.1f);
  camera.on_mouse(0, 0);
  press('e');
  ASSERT_EQ(grab, 2);
  press('e');
  EXPECT_EQ(merged, 2);
  EXPECT_EQ(status, SOLVED);
}

TEST_F(Play, ButtonsWaitForPlay)
{
  load_row();
  status = OBSERVING;
  onMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10);
  EXPECT_FALSE(camera_rotating);
  status = SOLVING;
  onMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10);
  EXPECT_TRUE(camera_rotating);
  onMouse(GLUT_RIGHT_BUTTON, GLUT_UP, 10, 10);
  EXPECT_FALSE(camera_rotating);
  // A left press with nothing held, and the middle button, do nothing.
  onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
  onMouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 10, 10);
  EXPECT_FALSE(piece_rotating);
  EXPECT_FALSE(camera_rotating);
}

TEST_F(Play, HighlightFollowsTheCrosshair)
{
  load_row();
  draw_frame();
  onPassiveMouse(CX, CY);
  EXPECT_TRUE(pieces[1]->selected);
  // Look far up: the next frame shows background under the crosshair.
  onPassiveMouse(CX, CY - 2000);
  draw_frame();
  onPassiveMouse(CX, CY);
  for (Model* m : pieces) EXPECT_FALSE(m->selected);
}

// Every position the pointer was reported at, in the order the events came.
std::vector<std::pair<int, int>> reported;
void record_passive(int x, int y)
{
  reported.emplace_back(x, y);
}

// Pumps window events until the pointer is reported at (x, y). Only a hang lasts the minute.
bool pointer_reported_at(int x, int y)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    glutMainLoopEvent();
    if (std::find(reported.begin(), reported.end(), std::make_pair(x, y)) != reported.end()) return true;
  }
  return false;
}

// Moves the pointer away from the centre and waits until every earlier event has come in.
void move_pointer_away()
{
  glutWarpPointer(CX + 100, CY + 100);
  ASSERT_TRUE(pointer_reported_at(CX + 100, CY + 100));
  reported.clear();
}

// Whether the game has warped the pointer to the centre since move_pointer_away. Events come in
// the order the warps were made, so once a warp of the test's own, made now, has been reported,
// any warp the game made has been reported before it, however slow the machine.
bool pulled_back_to_centre()
{
  glutWarpPointer(CX - 100, CY - 100);
  EXPECT_TRUE(pointer_reported_at(CX - 100, CY - 100)) << "the test's own warp never came";
  const auto mark = std::find(reported.begin(), reported.end(), std::make_pair(CX - 100, CY - 100));
  return std::find(reported.begin(), mark, std::make_pair(CX, CY)) != mark;
}

TEST_F(Play, PointerIsPulledBackWheneverItLeavesTheCentre)
{
  load_row();
  glutPassiveMotionFunc(record_passive);
  for (const auto& offset : {std::make_pair(30, 0), std::make_pair(0, -30), std::make_pair(25, 25)}) {
    move_pointer_away();
    onPassiveMouse(CX + offset.first, CY + offset.second);
    EXPECT_TRUE(pulled_back_to_centre()) << offset.first << ", " << offset.second;
  }
  // Holding a piece, the pointer is free.
  press('e');
  ASSERT_GT(grab, 0);
  move_pointer_away();
  onPassiveMouse(CX + 30, CY);
  EXPECT_FALSE(pulled_back_to_centre());
  glutPassiveMotionFunc(nullptr);
}

TEST_F(Play, LeftDragTurnsTheHeldPieceUntilRelease)
{
  load_row();
  press('e');
  ASSERT_EQ(grab, 2);
  onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, CX, CY);
  EXPECT_TRUE(piece_rotating);
  onMotion(CX + 40, CY);
  const double after_motion = pieces[1]->rotation.angle;
  EXPECT_GT(after_motion, 0.05);
  // A horizontal drag turns about the vertical axis.
  EXPECT_NEAR(std::fabs(pieces[1]->rotation.axis.y()), 1, 1e-6);
  onMouse(GLUT_LEFT_BUTTON, GLUT_UP, CX + 80, CY);
  EXPECT_FALSE(piece_rotating);
  EXPECT_GT(pieces[1]->rotation.angle, after_motion + 0.05);
  const double released = pieces[1]->rotation.angle;
  onMotion(CX + 200, CY);
  EXPECT_EQ(pieces[1]->rotation.angle, released);
  EXPECT_EQ(pieces[1]->offset, aiVector3D(0, 0, 0));
}

TEST_F(Play, DragStepWithoutMovementAndTheNanRepair)
{
  load_row();
  press('e');
  onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, CX, CY);
  onMotion(CX, CY);
  EXPECT_EQ(pieces[1]->rotation.angle, 0);
  EXPECT_EQ(pieces[1]->rotation.axis, Vector3(0, 0, 0));
  // A step that cannot be measured (the camera at the piece's centre) leaves a turned piece as
  // it is; only a piece whose own turn is broken falls back to the identity.
  const Rotation3 turned(Vector3(1, 0, 0), 0.5);
  pieces[1]->rotation = turned;
  pieces[1]->offset = camera.position() - aiVector3D(0, 0, 0);
  onMotion(CX + 10, CY);
  EXPECT_NEAR(pieces[1]->rotation.angle, turned.angle, 1e-9);
  EXPECT_NEAR(pieces[1]->rotation.axis.x(), 1, 1e-9);
  pieces[1]->rotation = Rotation3(Vector3(1, 0, 0), std::nan(""));
  onMotion(CX + 20, CY);
  EXPECT_EQ(pieces[1]->rotation.angle, 0);
  EXPECT_EQ(pieces[1]->rotation.axis, Vector3(0, 0, 1));
}

TEST_F(Play, RightDragPansUnlessAPieceIsHeld)
{
  load_row();
  onMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
  onMotion(190, 100);
  // 90 pixels of 900, halved: a twentieth of a unit to the right.
  EXPECT_NEAR(camera.position().x, 0.05f, 1e-6);
  EXPECT_NEAR(camera.position().y, 0, 1e-6);
  onMotion(190, 40);
  EXPECT_NEAR(camera.position().y, -0.05f, 1e-6);
  onMouse(GLUT_RIGHT_BUTTON, GLUT_UP, 190, 40);
  EXPECT_FALSE(camera_rotating);

  camera = Camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
  camera.on_mouse(0, 0);
  press('e');
  ASSERT_GT(grab, 0);
  onMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
  EXPECT_FALSE(camera_rotating);
  onMotion(300, 100);
  EXPECT_EQ(camera.position(), aiVector3D(0, 0, 3));
}

TEST_F(Play, ReleasingWhileDraggingEndsTheDrag)
{
  load_row();
  press('e');
  onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, CX, CY);
  press('e');
  EXPECT_EQ(grab, 0);
  EXPECT_FALSE(piece_rotating);
  std::vector<double> angles;
  for (Model* m : pieces) angles.push_back(m->rotation.angle);
  onMotion(CX + 50, CY);
  onMouse(GLUT_LEFT_BUTTON, GLUT_UP, CX + 60, CY);
  for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i]->rotation.angle, angles[i]);
}

// The game's input callbacks on the test window, fed by real X events that xdotool sends. Events
// are handled in the order they come: a key whose effect shows marks that everything sent before
// it has been handled.
class RealEvents : public RowOfBoxes {
 protected:
  void SetUp() override
  {
    RowOfBoxes::SetUp();
    glutKeyboardFunc(onKeyboard);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onPassiveMouse);
    window_ = xdotool("search --name '^Morvel Game$'");
    ASSERT_FALSE(window_.empty());
    // Focus follows the pointer: keep it over the window.
    xdotool("mousemove --window " + window_ + " " + std::to_string(CX) + " " + std::to_string(CY));
  }

  void TearDown() override
  {
    xdotool("mouseup 1 mouseup 3");
    handled_so_far();
    glutKeyboardFunc(nullptr);
    glutMouseFunc(nullptr);
    glutMotionFunc(nullptr);
    glutPassiveMotionFunc(nullptr);
  }

  static std::string xdotool(const std::string& arguments)
  {
    std::string out;
    FILE* pipe = popen(("xdotool " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char line[64];
    if (fgets(line, sizeof line, pipe)) out = line;
    pclose(pipe);
    out.erase(out.find_last_not_of(" \n") + 1);
    return out;
  }

  void key(const char* name) { xdotool("key --window " + window_ + " " + name); }

  // Pumps events until the help key, sent now, has been handled.
  void handled_so_far()
  {
    const bool help = hud.help;
    key("h");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (hud.help == help && std::chrono::steady_clock::now() < deadline) glutMainLoopEvent();
    ASSERT_NE(hud.help, help) << "the window never got the key";
  }

  std::string window_;
};

TEST_F(RealEvents, LookingWorksAgainAfterAPieceWasGrabbedDuringASlide)
{
  load_row();
  draw_frame();
  xdotool("mousedown 3");
  handled_so_far();
  ASSERT_TRUE(camera_rotating);
  key("e");
  handled_so_far();
  ASSERT_EQ(grab, 2);
  xdotool("mouseup 3");
  key("e");
  handled_so_far();
  ASSERT_EQ(grab, 0);
  const aiVector3D before = camera.target() - camera.position();
  xdotool("mousemove --window " + window_ + " " + std::to_string(CX + 60) + " " + std::to_string(CY));
  handled_so_far();
  EXPECT_NE(camera.target() - camera.position(), before) << "moving the mouse no longer turns the view";
}

}  // namespace
