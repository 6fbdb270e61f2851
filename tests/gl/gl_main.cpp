// Opens one real window on the test display for every GL test, as the game opens its own.

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drawing/display.h"
#include "gl_window.h"
#include "play/camera.h"
#include "shell/startup.h"
#include "shell/state.h"

Point2 project(const Point3& world)
{
  GLdouble projection[16], view[16];
  GLint viewport[4] = {0, 0, window_width, window_height};
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(window_width) / window_height, 1.0, 1000.0);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const aiVector3D eye = camera.position(), target = camera.target(), up = camera.up();
  gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
  glGetDoublev(GL_MODELVIEW_MATRIX, view);
  glPopMatrix();
  GLdouble x, y, z;
  gluProject(world.x(), world.y(), world.z(), view, projection, viewport, &x, &y, &z);
  return Point2(x, y);
}

std::array<int, 3> pixel_color(int x, int y)
{
  GLubyte rgb[3];
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

std::vector<std::array<int, 3>> frame_colours()
{
  std::vector<GLubyte> rgb(static_cast<size_t>(window_width) * window_height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, window_width, window_height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::vector<std::array<int, 3>> colours;
  for (size_t k = 0; k < rgb.size(); k += 3) colours.push_back({rgb[k], rgb[k + 1], rgb[k + 2]});
  return colours;
}

std::vector<GLubyte> stencil_values()
{
  std::vector<GLubyte> values(static_cast<size_t>(window_width) * window_height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, window_width, window_height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, values.data());
  return values;
}

bool is_background(const std::array<int, 3>& color)
{
  // The clear colour is 0.1 grey.
  for (int c : color) {
    if (c < 24 || c > 27) return false;
  }
  return true;
}

void draw_frame_without_boxes()
{
  for (Model* piece : pieces) piece->selected = false;
  pointed = 0;
  hud.flash = -1;
  pick_pending = false;
  draw_frame();
}

// The quit key ends the game with exit(0): if any callback quit during a test, the suite would
// end with status 0 and count as passed with the rest never run. An exit before the tests are
// over fails instead; the children of death tests are meant to exit.
static bool tests_over = false;
static pid_t suite_process = 0;
static void fail_early_exit()
{
  if (tests_over || getpid() != suite_process) return;
  fputs("The game quit in the middle of the tests.\n", stderr);
  _exit(1);
}

// The GL driver keeps memory of its own until the process ends, and unloads itself first, so a
// leak checker could not tell its memory from the game's. Once the window has loaded it, the
// driver is pinned, and leaks.supp names it.
static int pin_gl_driver(dl_phdr_info* info, size_t, void*)
{
  if (std::strstr(info->dlpi_name, "_dri.so")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

// Events are pumped by some tests; the frames they look at are drawn by the tests themselves.
static void draw_nothing() {}

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  window_width = 900;
  window_height = 600;
  glutInitWindowSize(window_width, window_height);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutInit(&argc, argv);
  const int window = glutCreateWindow("Morvel Game");
  glutDisplayFunc(draw_nothing);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  set_fixed_gl_state();
  dl_iterate_phdr(pin_gl_driver, nullptr);
  // A death test's child, run afresh, is meant to exit.
  if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
    suite_process = getpid();
    std::atexit(fail_early_exit);
  }
  const int result = RUN_ALL_TESTS();
  tests_over = true;
  // The GL context goes with the window, so that a leak checker sees only the game's own memory.
  glutDestroyWindow(window);
  glutExit();
  return result;
}
