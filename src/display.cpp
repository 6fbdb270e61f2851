// One frame: the pieces through the camera, then the crosshair and the texts.

#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

#include "game.h"

namespace {

void set_perspective()
{
  // The casts keep the fraction: 800 by 600 gives 1.33, where integer division would give 1 and
  // stretch the picture.
  const double aspectRatio = static_cast<float>(window_width) / static_cast<float>(window_height);
  const double fieldOfView = 45.0;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldOfView, aspectRatio, 1.0, 1000.0);
  glViewport(0, 0, window_width, window_height);
}

void look_through_camera()
{
  const aiVector3D position = camera.position();
  const aiVector3D target = camera.target();
  const aiVector3D up = camera.up();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(position.x, position.y, position.z, target.x, target.y, target.z, up.x, up.y, up.z);
}

// One unit becomes one pixel, with the origin at the bottom-left, so a y of window_height - 20 is
// near the top. The modelview is reset too, or the camera's view would still move the overlay.
void set_pixel_projection()
{
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, window_width, 0, window_height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Four arms around the centre; the centre pixel itself stays clear, since picking reads there.
void draw_crosshair()
{
  const int cx = window_width / 2;
  const int cy = window_height / 2;
  glColor3f(1, 0, 0);
  glBegin(GL_LINES);
  glVertex2i(cx - 5, cy);
  glVertex2i(cx - 10, cy);
  glVertex2i(cx + 5, cy);
  glVertex2i(cx + 10, cy);
  glVertex2i(cx, cy - 5);
  glVertex2i(cx, cy - 10);
  glVertex2i(cx, cy + 5);
  glVertex2i(cx, cy + 10);
  glEnd();
}

// A game without a level had no 7 s opening sequence to subtract.
float seconds_used()
{
  // The clock is in milliseconds: 67000 gives 67 s, or 60 s once the opening is taken off.
  const float seconds = solved_time / 1000.0f;
  return opening_sequence ? seconds - 7 : seconds;
}

void draw_texts()
{
  char str[64];
  snprintf(str, sizeof str, "fps: %.2f", fps);
  glColor3f(1, 1, 1);
  render_string(str, 0, 6, 0);
  snprintf(str, sizeof str, "Time: %.2f", sys_time / 1000.0);
  glColor3f(1, 1, 1);
  render_string(str, window_width - 100, window_height - 20, 0);
  if (status == CUTTING) {
    snprintf(str, sizeof str, "Cutting the model into %d pieces... %d s", cut_target,
             (elapsed_time() - cut_started) / 1000);
    render_string(str, 0, window_height - 20, 0);
  }
  if (status != SOLVED) return;
  // The colour cycles with the clock, so the text shimmers from frame to frame.
  const float r = static_cast<float>(sys_time & 0xFF) / 256;
  // Each channel takes one byte of the millisecond clock: red wraps every 256 ms, while green
  // moves one step in that time. At 1000 ms red is 232/256 and green 3/256.
  const float g = static_cast<float>((sys_time >> 8) & 0xFF) / 256;
  const float b = static_cast<float>((sys_time >> 16) & 0xFF) / 256;
  glColor3f(r, g, b);
  render_string(win_text().c_str(), 0, window_height - 20, 0);
}

}  // namespace

std::string win_text()
{
  char str[64];
  // The format rounds to whole seconds and pads to two characters, so 7.4 prints as " 7".
  snprintf(str, sizeof str, "You Win! Time used: %2.f", static_cast<double>(seconds_used()));
  return str;
}

void render_string(const char* s, float x, float y, float z)
{
  // The raster position takes the current colour, so glColor must come before this call. Each
  // character then moves it on by its own width.
  glRasterPos3f(x, y, z);
  const size_t length = strlen(s);
  for (size_t i = 0; i < length; ++i) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, s[i]);
}

void draw_frame()
{
  // Set again for every frame, because the overlay below switches these off.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  set_perspective();
  look_through_camera();
  for (const Model* piece : pieces) piece->render();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  set_pixel_projection();
  // Without this the pieces' depths could hide the crosshair and the texts.
  glDisable(GL_DEPTH_TEST);
  draw_crosshair();
  draw_texts();
}

void display()
{
  draw_frame();
  glutSwapBuffers();
  // Asking for the next frame here keeps the drawing going without any input.
  glutPostRedisplay();
}
