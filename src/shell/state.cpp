// The game's state, shared by the callbacks, and what resets and loads it.

#include "shell/state.h"

#include <GL/freeglut.h>

#include "drawing/meshes.h"
#include "pieces/bounds.h"
#include "play/camera.h"

// Holds the globals the callbacks share and the functions that replace a scene's pieces, camera
// and floor. The vector owns its pieces and keeps them in id order, so a lookup is plain indexing.
// Clearing or loading pieces also sets the flag for a new pick, since the old highlight may no
// longer hold.
std::vector<std::vector<bool>> adjacent;
int start_time = 0;
int sys_time = 0;
int solved_time = 0;
int merged = 0;
const float PI = 3.14159274f;
const aiScene* scene = nullptr;
std::vector<Model*> pieces;
Camera camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
int window_width = 0;
int window_height = 0;
GameStatus status = OBSERVING;
int grab = 0;
bool piece_rotating = false;
bool camera_rotating = false;
Arcball<Kernel> arcball;
Point2 old_pos(0, 0);
float fps = 0;
bool opening_sequence = false;
int piece_groups = 0;
int pointed = 0;
bool pick_pending = false;
IdleState idle_state;
HudState hud;
FloorState floor_plane;
std::vector<HeldKey> held_keys;
CutWorker cut_worker;
int cut_started = 0;
int cut_target = 0;

namespace {

// Wraps glutGet in the argument-free form that elapsed_time points to.
int glut_elapsed_time()
{
  return glutGet(GLUT_ELAPSED_TIME);
}

}  // namespace
int (*elapsed_time)() = glut_elapsed_time;

Model* piece_with_id(int id)
{
  // With three pieces, ids 1 to 3 map to indices 0 to 2, while 0 and 4 give null.
  if (id < 1 || id > static_cast<int>(pieces.size())) return nullptr;
  return pieces[id - 1];
}

void request_pick()
{
  pick_pending = true;
}

void clear_pieces()
{
  for (Model* piece : pieces) delete piece;
  pieces.clear();
  adjacent.clear();
  grab = 0;
  pointed = 0;
  piece_rotating = false;
  hud.flash = -1;
  request_pick();
}

void reset_game()
{
  clear_pieces();
  Draw::forget_buffers();
  merged = 0;
  piece_groups = 0;
  status = SOLVING;
  sys_time = 0;
  solved_time = 0;
  start_time = 0;
  opening_sequence = false;
  camera_rotating = false;
  scene = nullptr;
  idle_state = IdleState();
  hud = HudState();
  floor_plane = FloorState();
  held_keys.clear();
  // Must come after clear_pieces, which sets this flag.
  pick_pending = false;
}

void load_model(const aiScene* scene)
{
  request_pick();
  // Numbering goes on from the pieces already held: after three, the next starts at 4.
  for (Model* piece : build_pieces(scene, static_cast<int>(pieces.size()) + 1)) pieces.push_back(piece);
}

void face_the_model(const aiScene* scene)
{
  aiVector3D min, max;
  Util::get_bounding_box(scene, &min, &max);
  // Half the scale both averages the corners and scales them: x from -2 to 4 at scale 0.5 gives 2
  // * 0.25 = 0.5.
  const aiVector3D centre = (min + max) * (0.5f * Util::scene_scale(scene));
  camera = Camera(centre + aiVector3D(0, 0, 3), centre + aiVector3D(0, 0, -5), centre + aiVector3D(0, 1, 0), 0.1f);
  floor_plane.laid = true;
  // A hair below the lowest point, so that a piece resting there is not cut by the floor.
  floor_plane.height = min.y * Util::scene_scale(scene) - 0.01f;
  floor_plane.centre = aiVector3D(centre.x, floor_plane.height, centre.z);
}
