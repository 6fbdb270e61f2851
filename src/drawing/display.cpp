// One frame: the pieces through the camera, then what the HUD shows over them.

#include "drawing/display.h"

#include <GL/freeglut.h>

#include "drawing/floor.h"
#include "drawing/hud.h"
#include "play/camera.h"
#include "play/picking.h"
#include "shell/state.h"

namespace {

void set_perspective()
{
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

// While the model is cut nothing in the picture moves unless the player does. Drawing a model of
// perhaps a million faces again for every frame would take a core from the cut, so the pieces'
// picture is kept in a texture and put back in the frames that follow. No frame picks from a
// put-back picture (a pick asks for a full drawing), but the boxes are depth-tested against it:
// this relies on depth and stencil keeping across a buffer swap what the last full drawing left
// there, as they do on a GLX window.
struct StillPicture {
  GLuint texture = 0;
  int width = 0, height = 0;
  bool kept = false;  // the last full drawing of the pieces is in the texture
};
StillPicture still;

// A window larger than the largest texture is drawn in full every frame.
bool window_fits_a_texture()
{
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return window_width <= largest && window_height <= largest;
}

bool still_picture_fits()
{
  return status == CUTTING && still.kept && !pick_pending && still.width == window_width &&
         still.height == window_height;
}

void keep_still_picture()
{
  if (!still.texture) glGenTextures(1, &still.texture);
  glBindTexture(GL_TEXTURE_2D, still.texture);
  if (still.width != window_width || still.height != window_height) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, window_width, window_height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    still.width = window_width;
    still.height = window_height;
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, window_width, window_height);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Texel for pixel over the whole window; nothing is written but colour.
void put_back_still_picture()
{
  set_pixel_projection();
  // The texture coordinate too: meshes without their own are drawn with the current one.
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, still.texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(0, 0);
  glTexCoord2f(1, 0);
  glVertex2i(window_width, 0);
  glTexCoord2f(1, 1);
  glVertex2i(window_width, window_height);
  glTexCoord2f(0, 1);
  glVertex2i(0, window_height);
  glEnd();
  glPopAttrib();
}

void draw_pieces()
{
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  set_view();
  draw_floor();
  for (const Model* piece : pieces) piece->render();
  still.kept = status == CUTTING && window_fits_a_texture();
  if (still.kept) {
    keep_still_picture();
  } else if (still.texture) {
    // Once the cut is over the picture is no longer needed.
    glDeleteTextures(1, &still.texture);
    still = StillPicture();
  }
}

}  // namespace

void set_view()
{
  set_perspective();
  look_through_camera();
}

void draw_frame()
{
  // Meshes without normals or colours of their own are drawn white, whatever was drawn last.
  glColor3f(1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  if (still_picture_fits()) {
    put_back_still_picture();
    set_view();
  } else {
    draw_pieces();
  }
  if (pick_pending) pick_at_crosshair();
  draw_held_shadow();
  draw_boxes();
  if (hud.preview && status != CUTTING) {
    glColor3f(1, 1, 1);
    draw_preview();
  }
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  draw_overlay();
}

void display()
{
  draw_frame();
  glutSwapBuffers();
  glutPostRedisplay();
}
