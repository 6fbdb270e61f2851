#pragma once
// The game shell: its state, shared by the GLUT callbacks, and the callbacks themselves.

#include <string>
#include <vector>

#include <assimp/scene.h>

#include "arcball/Arcball.h"
#include "camera.h"
#include "cut_worker.h"
#include "model.h"
#include "pieces.h"
#include "util.h"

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
const int HINT_MS = 3000;
const int FLASH_MS = 500;

extern CutWorker cut_worker;
extern int cut_started;  // GLUT elapsed ms when the cut started
extern int cut_target;   // pieces the cut aims at

// Shows the imported model whole and starts cutting it at `level` on a worker thread.
void start_cut(const aiScene* imported, int level);
// Called by the idle step once the cut has ended: its pieces, built on the cut's thread, replace
// the whole model and the opening sequence begins. A cut that failed, or that cannot be played,
// ends the game with status 255.
void finish_cut();
// The quit key: status 0, at once, also while a cut is running.
void quit_game();

// The piece with this id, or null for 0 and for any id no piece has now.
Model* piece_with_id(int id);
// Asks the next frame to pick the piece under the crosshair again, once its pieces are drawn.
void request_pick();
// Moves the highlight to the piece under the crosshair in the pieces just drawn, unless a piece
// is held: the highlight then marks exactly what the grab key would take.
void pick_at_crosshair();

// Back to the state before start-up: the pieces are freed and every counter and flag cleared.
void reset_game();

// Start-up: checks the command line, opens the window, builds the game and runs it.
int run_game(int argc, char** argv);

// Puts the camera 3 units in front of the scaled model's centre, looking at it along -z.
void face_the_model(const aiScene* scene);
// Adds the scene's pieces to `pieces`.
void load_model(const aiScene* scene);

// Fills `adjacent` from `pieces` and counts the connected groups.
void build_adjacent();
// Q has absorbed P: Q inherits P's neighbours, P has none.
void absorb_neighbours(int q, int p);
// The game is won when every group has become one piece.
bool all_joined();
// Joins the game needs: pieces less the groups they form.
int joins_needed();

// The GL state that stays fixed for the whole game.
void set_fixed_gl_state();
void reshape(int width, int height);
void display();
// The projection and the camera's view, over the whole window.
void set_view();
// Everything display() draws, without the swap: tests read the frame back from here.
void draw_frame();
void render_string(const char* s, float x, float y, float z);
// "You Win! Time used: N", N in whole seconds of play.
std::string win_text();
// "Joined N of M", the joins made and the joins needed, drawn in the bottom-right corner; empty
// while the model is cut or when nothing needs joining.
std::string progress_text();
void idle();
void onKeyboard(unsigned char key, int x, int y);
// Shows or hides the finished model in the corner.
void toggle_preview();
// Centres the finished model in its corner on the scene the pieces draw now.
void aim_preview();
void onMouse(int button, int state, int x, int y);
void onMotion(int x, int y);
void onPassiveMouse(int x, int y);
void arcball_rotate(const Point2& old, const Point2& now);
