// Keyboard and mouse: walking, looking, grabbing, turning, joining and solving.

#include "play/input.h"

#include <GL/freeglut.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "drawing/hud.h"
#include "play/camera.h"
#include "play/hint.h"
#include "play/picking.h"
#include "play/rules.h"
#include "play/walking.h"
#include "shell/cut_session.h"
#include "shell/state.h"
#include "util/numbers.h"

namespace {

bool playing()
{
  return status == SOLVING || status == SOLVED;
}

void declare_won()
{
  status = SOLVED;
  solved_time = sys_time;
  // With every piece joined, where the last one missed means nothing.
  hud.hint.clear();
}

Point3 to_point(const aiVector3D& v)
{
  return Point3(v.x, v.y, v.z);
}

Vector3 to_vector(const aiVector3D& v)
{
  return Vector3(v.x, v.y, v.z);
}

void grab_piece_at_crosshair()
{
  const int id = Util::inspect(window_width / 2, window_height / 2);
  Model* piece = piece_with_id(id);
  if (!piece) return;
  // The held piece's own box takes the highlight's place.
  highlight(0);
  grab = id;
  glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
  piece->selected = true;
  const Point3 eye = to_point(camera.position());
  const Point3 centre = piece->center();
  arcball.initialize(piece->radius, eye, centre - eye, to_vector(camera.up()), centre);
  arcball.setMode(0);
}

// Square to the view whatever up vector the camera was given, before it was first turned too.
ViewAxes view_axes()
{
  const aiVector3D ahead = (camera.target() - camera.position()).Normalize();
  const aiVector3D right = Util::cross(ahead, camera.up()).Normalize();
  return {right, Util::cross(right, ahead), ahead};
}

// After a miss: the neighbour the piece came nearest to fitting, and which way to move it.
void hint_after_miss(int h)
{
  float nearest = -1;
  Alignment best{};
  for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
    if (i == h || !adjacent[i][h]) continue;
    const Alignment a = pieces[h]->alignment(*pieces[i]);
    const float off = distance_to_fit(a);
    if (nearest < 0 || off < nearest) {
      nearest = off;
      best = a;
    }
  }
  if (nearest < 0) return;
  hud.hint = placement_hint(best, view_axes());
  hud.hint_until = sys_time + HINT_MS;
}

void flash(int piece)
{
  hud.flash = piece;
  hud.flash_until = sys_time + FLASH_MS;
}

// Joins the released piece into its lowest-indexed aligned neighbour, if any.
void release_piece()
{
  const int h = grab - 1;
  pieces[h]->selected = false;
  glutSetCursor(GLUT_CURSOR_NONE);
  grab = 0;
  // A drag still under way would have no piece left to turn.
  piece_rotating = false;
  for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
    if (i == h || !adjacent[i][h]) continue;
    if (pieces[h]->mergable(*pieces[i])) {
      flash(join(h, i));
      hud.hint.clear();
      if (status != SOLVED && all_joined()) declare_won();
      return;
    }
  }
  hint_after_miss(h);
  if (status != SOLVED && all_joined()) declare_won();
}

bool first_adjacent_pair(int* first, int* second)
{
  const int n = static_cast<int>(pieces.size());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (i != j && adjacent[i][j]) {
        *first = i;
        *second = j;
        return true;
      }
    }
  }
  return false;
}

// Joins every touching pair wherever the pieces stand, then declares the game won.
void solve()
{
  int i = 0, j = 0;
  while (!all_joined() && first_adjacent_pair(&i, &j)) join(i, j);
  declare_won();
}

void pan_camera(const Point2& now)
{
  const Point2 old_scaled(old_pos.x() / window_width / 2.0, old_pos.y() / window_height / 2.0);
  const Point2 now_scaled(now.x() / window_width / 2.0, now.y() / window_height / 2.0);
  camera.on_motion(old_scaled, now_scaled);
}

}  // namespace

// Every input may move the view or a piece: each asks the next frame to pick again.
void onKeyboard(unsigned char key, int /*x*/, int /*y*/)
{
  request_pick();
  switch (key) {
    case 'w':
    case 's':
    case 'a':
    case 'd':
    case 'r':
    case 'f': start_walking(key); break;
    case 'h': hud.help = !hud.help; break;
    case 'p': toggle_preview(); break;
    case 'q': quit_game(); break;
    case 'e':
      if (!playing()) break;
      if (piece_with_id(grab)) {
        release_piece();
      } else {
        grab_piece_at_crosshair();
      }
      break;
    case '0':
      // A won game stays won, at the time it was won.
      if (status == SOLVING) solve();
      break;
    default: break;
  }
}

// A key let go with Shift or Ctrl held comes up as another character than it went down.
void onKeyboardUp(unsigned char key, int /*x*/, int /*y*/)
{
  if (key >= 1 && key <= 26) key = static_cast<unsigned char>(key - 1 + 'a');
  key = static_cast<unsigned char>(std::tolower(key));
  if (walks(key)) stop_walking(key);
}

// Where the keyboard follows the pointer, a key let go outside the window is never seen here.
void onEntry(int state)
{
  if (state == GLUT_LEFT) stop_all_walking();
}

void onMouse(int button, int state, int x, int y)
{
  if (!playing()) return;
  request_pick();
  const Point2 mouse_pos(x, y);
  if (button == GLUT_LEFT_BUTTON && grab > 0) {
    if (state == GLUT_DOWN) {
      old_pos = mouse_pos;
      piece_rotating = true;
    } else if (state == GLUT_UP) {
      arcball_rotate(old_pos, mouse_pos);
      piece_rotating = false;
    }
  } else if (button == GLUT_RIGHT_BUTTON) {
    if (state == GLUT_DOWN && grab == 0) {
      glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
      old_pos = mouse_pos;
      camera_rotating = true;
    } else if (state == GLUT_UP && camera_rotating) {
      // Also when a piece has been grabbed since the press: the slide ends with the button, and
      // looking comes back once the piece is let go.
      if (grab == 0) glutSetCursor(GLUT_CURSOR_NONE);
      camera_rotating = false;
    }
  }
}

void onPassiveMouse(int x, int y)
{
  const int cx = window_width / 2;
  const int cy = window_height / 2;
  const bool looking = grab == 0 && !camera_rotating;
  // Any pointer off the centre is pulled back, or it would drift out of the window.
  if ((x != cx || y != cy) && looking) glutWarpPointer(cx, cy);
  if (looking) camera.on_mouse(x - cx, y - cy);
  // What the crosshair stands over is known only once the turned view is drawn.
  request_pick();
}

void onMotion(int x, int y)
{
  request_pick();
  const Point2 mouse_pos(x, y);
  if (piece_rotating && grab > 0) {
    arcball_rotate(old_pos, mouse_pos);
    old_pos = mouse_pos;
  } else if (camera_rotating) {
    pan_camera(mouse_pos);
    old_pos = mouse_pos;
  }
}

void arcball_rotate(const Point2& old, const Point2& now)
{
  Model* piece = piece_with_id(grab);
  if (!piece) return;
  const aiVector3D position = camera.position();
  const aiVector3D target = camera.target();
  const aiVector3D up = camera.up();
  const Vector3 camera_point = to_vector(position);
  const Vector3 piece_center = piece->center() - CGAL::ORIGIN;
  const double dis = std::sqrt((camera_point - piece_center).squared_length());
  const double radius = piece->radius;
  // The point of the piece's enclosing sphere that faces the camera.
  const Vector3 p = (radius / dis) * camera_point + (1 - radius / dis) * piece_center;
  const aiVector3D x_ai = Util::cross(target - position, up);
  const aiVector3D y_ai = Util::cross(x_ai, target - position);
  const Vector3 x_axis = to_vector(x_ai);
  const Vector3 y_axis = to_vector(y_ai);
  // The height that the 45 degree field of view spans at the depth of p.
  const double plane_h = (dis - radius) * 2 * std::tan(static_cast<double>(PI / 8));
  const double radio = window_height / plane_h;
  const double cx = window_width / 2;
  const double cy = window_height / 2;
  const Vector3 plane_old = p + x_axis * (old.x() - cx) / radio + y_axis * (cy - old.y()) / radio;
  const Vector3 plane_now = p + x_axis * (now.x() - cx) / radio + y_axis * (cy - now.y()) / radio;
  arcball.start(CGAL::ORIGIN + plane_old);
  arcball.move(CGAL::ORIGIN + plane_now);
  if (!piece_rotating) return;
  const Rotation3 turned = Arcball<Kernel>::combineRotations(piece->rotation, arcball.getRotation());
  // A degenerate step is dropped: the piece keeps its turn.
  if (!std::isnan(turned.angle)) {
    piece->rotation = turned;
  } else if (std::isnan(piece->rotation.angle)) {
    piece->rotation = Rotation3(Vector3(0, 0, 1), 0);
  }
}
