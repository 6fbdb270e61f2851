// The floor: a checkerboard under the model, lit and translucent, fading out with distance; the
// held piece's shadow: a soft dark disc straight below it, on a line down from its centre.

#include "drawing/floor.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>

#include "shell/state.h"

namespace {

const float REACH = 4.0f;   // world units from the model's centre to where the floor has faded out
const float TILE = 0.25f;   // a quarter of the model's size
const float OPACITY = 0.55f;  // at the centre: a piece below the floor still shows through
const float SHADOW_OPACITY = 0.7f;
const int SHADOW_SIDES = 32;

// Full near the model, nothing at the reach, smoothly in between.
float fade(float x, float z)
{
  const float d = std::sqrt(x * x + z * z) / REACH;
  const float left = std::max(0.0f, 1 - d * d);
  return OPACITY * left * left;
}

void floor_vertex(float x, float z, bool light)
{
  const float shade = light ? 0.62f : 0.36f;
  glColor4f(shade, shade, shade + 0.04f, fade(x, z));
  glVertex3f(floor_plane.centre.x + x, floor_plane.height, floor_plane.centre.z + z);
}

void draw_tiles()
{
  const int tiles = static_cast<int>(std::ceil(REACH / TILE));
  glNormal3f(0, 1, 0);
  glBegin(GL_QUADS);
  for (int i = -tiles; i < tiles; ++i) {
    for (int j = -tiles; j < tiles; ++j) {
      const bool light = ((i + j) & 1) == 0;
      const float x0 = i * TILE, x1 = x0 + TILE, z0 = j * TILE, z1 = z0 + TILE;
      // Counter-clockwise seen from above.
      floor_vertex(x0, z0, light);
      floor_vertex(x0, z1, light);
      floor_vertex(x1, z1, light);
      floor_vertex(x1, z0, light);
    }
  }
  glEnd();
}

// Lit by the game's light like the pieces, with a glow of its own so that it does not go black
// when looked along.
void draw_floor()
{
  static const float glow[4] = {0.12f, 0.12f, 0.13f, 1};
  static const float no_shine[4] = {0, 0, 0, 1};
  glEnable(GL_LIGHTING);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, glow);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, no_shine);
  draw_tiles();
  glDisable(GL_COLOR_MATERIAL);
}

// A disc half as wide as the piece's largest side, dark in the middle and fading to its rim,
// pulled a little towards the eye so that it lies on the floor, not in it.
void draw_shadow(const Point3& above, float radius)
{
  const float x = static_cast<float>(above.x()), z = static_cast<float>(above.z());
  glDisable(GL_LIGHTING);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -1);
  glBegin(GL_TRIANGLE_FAN);
  glColor4f(0, 0, 0, SHADOW_OPACITY);
  glVertex3f(x, floor_plane.height, z);
  glColor4f(0, 0, 0, 0);
  for (int k = 0; k <= SHADOW_SIDES; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / SHADOW_SIDES;
    glVertex3f(x + radius * std::cos(a), floor_plane.height, z + radius * std::sin(a));
  }
  glEnd();
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// From the piece's centre down to its shadow; hidden where it runs inside the piece.
void draw_drop_line(const Point3& from)
{
  const float x = static_cast<float>(from.x()), z = static_cast<float>(from.z());
  glColor4f(1, 0.35f, 1, 0.8f);
  glBegin(GL_LINES);
  glVertex3f(x, static_cast<float>(from.y()), z);
  glVertex3f(x, floor_plane.height, z);
  glEnd();
}

}  // namespace

void draw_floor_and_shadow()
{
  if (!floor_plane.laid) return;
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT |
               GL_POLYGON_BIT);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glStencilMask(0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  draw_floor();
  const Model* held = piece_with_id(grab);
  if (held && held->holds_any_mesh()) {
    draw_shadow(held->center(), held->radius / 2);
    draw_drop_line(held->center());
  }
  glPopAttrib();
}
