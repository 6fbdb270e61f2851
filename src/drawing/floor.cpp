// The floor: a grid of lines under the model, lit, fading out with distance; the held piece's
// shadow: a soft dark disc straight below it, rimmed and on a line down from its centre.
// The grid is kept in a display list of this file's own, for the floor laid last.

#include "drawing/floor.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>

#include "shell/state.h"

namespace {

const float REACH = 4.0f;    // world units from the model's centre to where the floor has faded out
const float SPACING = 0.5f;  // between the grid's lines: half the model's size
const int RUNS = 8;          // straight runs along each line, so that it fades along its length
const float OPACITY = 0.8f;  // of the grid under the model's centre
const float SHADOW_OPACITY = 0.75f;
const int SHADOW_SIDES = 32;
const float RIM[4] = {1, 0.35f, 1, 0.8f};  // the colour of the held piece's box

// Full near the model, nothing at the reach, smoothly in between.
float fade(float x, float z)
{
  const float d = std::sqrt(x * x + z * z) / REACH;
  const float left = std::max(0.0f, 1 - d * d);
  return OPACITY * left * left;
}

void grid_vertex(float x, float z)
{
  glColor4f(0.6f, 0.62f, 0.66f, fade(x, z));
  glVertex3f(floor_plane.centre.x + x, floor_plane.height, floor_plane.centre.z + z);
}

// A grid of lines, not filled tiles: on a software renderer a filled floor costs a third of a small model's
// frame in pixels, and a line for every tile's side as much again in lines. One batch of a few
// hundred short runs costs little.
void draw_grid()
{
  const int lines = static_cast<int>(std::ceil(REACH / SPACING));
  const float end = lines * SPACING;
  const float run = 2 * end / RUNS;
  glNormal3f(0, 1, 0);
  glBegin(GL_LINES);
  for (int i = -lines; i <= lines; ++i) {
    const float a = i * SPACING;
    for (int k = 0; k < RUNS; ++k) {
      const float b0 = -end + k * run, b1 = b0 + run;
      grid_vertex(a, b0);
      grid_vertex(a, b1);
      grid_vertex(b0, a);
      grid_vertex(b1, a);
    }
  }
  glEnd();
}

// The grid's display list, made again only when a floor is laid elsewhere.
struct GridList {
  GLuint list = 0;
  float height = 0;
  aiVector3D centre;
};
GridList grid_list;

void call_grid()
{
  const bool same = grid_list.list && grid_list.height == floor_plane.height && grid_list.centre == floor_plane.centre;
  if (!same) {
    if (!grid_list.list) grid_list.list = glGenLists(1);
    glNewList(grid_list.list, GL_COMPILE);
    draw_grid();
    glEndList();
    grid_list.height = floor_plane.height;
    grid_list.centre = floor_plane.centre;
  }
  glCallList(grid_list.list);
}

// Lit by the game's light like the pieces, with a glow of its own so that it does not go black
// when looked along. Plain lines: smoothing them would cost more than the grid itself.
void draw_lit_grid()
{
  static const float glow[4] = {0.15f, 0.15f, 0.16f, 1};
  static const float no_shine[4] = {0, 0, 0, 1};
  glDisable(GL_LINE_SMOOTH);
  glEnable(GL_LIGHTING);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, glow);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, no_shine);
  call_grid();
}

void circle_vertex(float x, float z, float radius, int k)
{
  const float a = 6.2831853f * static_cast<float>(k) / SHADOW_SIDES;
  glVertex3f(x + radius * std::cos(a), floor_plane.height, z + radius * std::sin(a));
}

// A disc as wide as the piece's largest side, dark in the middle and fading out, within a thin
// rim that reads on the dark background. The floor writes no depth: nothing there to fight.
void draw_shadow(const Point3& above, float radius)
{
  const float x = static_cast<float>(above.x()), z = static_cast<float>(above.z());
  glDisable(GL_LIGHTING);
  glBegin(GL_TRIANGLE_FAN);
  glColor4f(0, 0, 0, SHADOW_OPACITY);
  glVertex3f(x, floor_plane.height, z);
  glColor4f(0, 0, 0, SHADOW_OPACITY / 3);
  for (int k = 0; k <= SHADOW_SIDES; ++k) circle_vertex(x, z, radius, k);
  glEnd();
  glColor4fv(RIM);
  glBegin(GL_LINE_LOOP);
  for (int k = 0; k < SHADOW_SIDES; ++k) circle_vertex(x, z, radius, k);
  glEnd();
}

// From the piece's centre down to its shadow; hidden where it runs inside the piece.
void draw_drop_line(const Point3& from)
{
  const float x = static_cast<float>(from.x()), z = static_cast<float>(from.z());
  glColor4fv(RIM);
  glBegin(GL_LINES);
  glVertex3f(x, static_cast<float>(from.y()), z);
  glVertex3f(x, floor_plane.height, z);
  glEnd();
}

// Blended, writing neither depth nor ids, with the state it needs restored afterwards.
void push_overlaid_state()
{
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT |
               GL_POLYGON_BIT);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glStencilMask(0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

}  // namespace

void draw_floor()
{
  if (!floor_plane.laid) return;
  push_overlaid_state();
  draw_lit_grid();
  glPopAttrib();
}

void draw_held_shadow()
{
  const Model* held = piece_with_id(grab);
  if (!floor_plane.laid || !held || !held->holds_any_mesh()) return;
  push_overlaid_state();
  draw_shadow(held->center(), held->radius / 2);
  draw_drop_line(held->center());
  glPopAttrib();
}
