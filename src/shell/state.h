#pragma once
// The game's state, shared by the GLUT callbacks: every global, with a line on who writes it.

#include <string>
#include <vector>

#include <assimp/scene.h>

#include "arcball/Arcball.h"
#include "pieces/model.h"
#include "shell/cut_worker.h"
#include "util/geometry.h"

// Only the files that steer or read the camera need its class.
class Camera;

// CUTTING: the model is shown whole while the cut runs; the opening sequence follows.
enum GameStatus { OBSERVING = 0, EXPLODING = 1, SOLVING = 2, SOLVED = 3, CUTTING = 4 };

// adjacent[i][j]: pieces i and j of `pieces` touch. Sized by the number of pieces; written by
// build_adjacent and by every absorption.
extern std::vector<std::vector<bool>> adjacent;
extern int start_time;   // GLUT elapsed ms at the end of start-up
extern int sys_time;     // the game clock: ms since start_time; written by idle
extern int solved_time;  // sys_time when the game was won
extern int merged;       // absorptions so far
extern const float PI;
extern const aiScene* scene;        // the scene the pieces draw
extern std::vector<Model*> pieces;  // pieces[k - 1] has id k; rebuilt only when a cut ends
extern Camera camera;
extern int window_width, window_height;
extern GameStatus status;
extern int grab;              // id of the held piece, 0 for none; set by the grab key only
extern bool piece_rotating;   // a left drag turns the held piece
extern bool camera_rotating;  // a right drag pans the camera
extern Arcball<Kernel> arcball;
extern Point2 old_pos;  // last pointer position seen by a drag
extern float fps;
extern bool opening_sequence;  // started with a level: 5 s to look, 2 s of explosion
extern int piece_groups;       // groups of pieces the adjacency connects; written by build_adjacent
extern int (*elapsed_time)();  // GLUT's elapsed ms; tests substitute a clock of their own
extern int pointed;            // id of the piece the highlight is on, 0 for none
extern bool pick_pending;      // the view or a piece has moved since the highlight was picked

// What the idle step carries from one call to the next.
struct IdleState {
  int frames = 0;                  // frames since the frame rate was last measured
  int measured_at = 0;             // elapsed ms of that measurement
  int cut_frame_at = 0;            // elapsed ms when the last frame during the cut was let go
  std::vector<aiVector3D> flight;  // per piece: the offset the explosion ends at
  std::vector<float> spin;         // per piece: the explosion's turning speed
};
extern IdleState idle_state;

// What the HUD shows besides the texts it always shows. Times are on the game clock.
struct HudState {
  bool help = false;          // the list of controls
  bool preview = false;       // the finished model, turning, in the top-right corner
  aiVector3D preview_centre;  // the model's centre in world units
  std::string hint;           // how far the last released piece stood from fitting
  int hint_until = 0;
  int flash = -1;  // index of the piece that has just absorbed another, -1 for none
  int flash_until = 0;
};
extern HudState hud;

// The floor under the play area, laid under the model's lowest point as it stands assembled.
// World units; written when the camera is set to face a new scene.
struct FloorState {
  bool laid = false;
  float height = 0;   // y of the floor's plane
  aiVector3D centre;  // the point of the floor under the model's centre
};
extern FloorState floor_plane;

// A walking key held down: the elapsed ms when it went down and how far it has walked since,
// in world units. Written by the keyboard callbacks and the idle step.
struct HeldKey {
  unsigned char key;
  int down_at;
  float walked;
};
extern std::vector<HeldKey> held_keys;
const int HINT_MS = 3000;
const int FLASH_MS = 500;

extern CutWorker cut_worker;
extern int cut_started;  // GLUT elapsed ms when the cut started
extern int cut_target;   // pieces the cut aims at

// The piece with this id, or null for 0 and for any id no piece has now.
Model* piece_with_id(int id);
// Asks the next frame to pick the piece under the crosshair again, once its pieces are drawn.
void request_pick();
// Frees the pieces. Every id or index that names a piece goes with them: nothing is held,
// highlighted or flashing, and the next frame picks afresh.
void clear_pieces();
// Back to the state before start-up: the pieces are freed and every counter and flag cleared.
void reset_game();
// Adds the scene's pieces to `pieces`.
void load_model(const aiScene* scene);
// Puts the camera 3 units in front of the scaled model's centre, looking at it along -z, and
// lays the floor under the model.
void face_the_model(const aiScene* scene);
