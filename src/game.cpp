// Start-up and the global state of the game shell.

#include "game.h"

#include "draw.h"

#include <GL/freeglut.h>
#include <assimp/cimport.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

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
CutWorker cut_worker;
int cut_started = 0;
int cut_target = 0;

static int glut_elapsed_time()
{
  return glutGet(GLUT_ELAPSED_TIME);
}
int (*elapsed_time)() = glut_elapsed_time;

Model* piece_with_id(int id)
{
  if (id < 1 || id > static_cast<int>(pieces.size())) return nullptr;
  return pieces[id - 1];
}

void request_pick()
{
  pick_pending = true;
}

// Every id or index that names a piece goes with the pieces: new pieces start with nothing held,
// highlighted or flashing, and the first frame they are drawn in picks afresh.
static void clear_pieces()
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
  pick_pending = false;
}

void load_model(const aiScene* scene)
{
  request_pick();
  for (Model* piece : build_pieces(scene, static_cast<int>(pieces.size()) + 1)) pieces.push_back(piece);
}

void reshape(int width, int height)
{
  window_width = width;
  window_height = height;
  // The crosshair stands over another point of the scene.
  request_pick();
}

void quit_game()
{
  if (cut_worker.running()) {
    // The cut cannot be stopped halfway, and the ending process must not tear down what it
    // still reads: leave at once.
    fflush(stdout);
    _exit(0);
  }
  exit(0);
}

// GLUT ends the process itself when the window is closed, and also calls this as it cleans up
// at any exit; only a running cut needs the quick way out.
static void on_window_closed()
{
  if (cut_worker.running()) quit_game();
}

static void open_window(int* argc, char** argv)
{
  glutInitWindowSize(window_width, window_height);
  glutInitWindowPosition(100, 100);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutInit(argc, argv);
  glutCreateWindow("Morvel Game");
  glutIdleFunc(idle);
  glutDisplayFunc(display);
  glutReshapeFunc(reshape);
  glutKeyboardFunc(onKeyboard);
  glutPassiveMotionFunc(onPassiveMouse);
  glutMotionFunc(onMotion);
  glutMouseFunc(onMouse);
  glutCloseFunc(on_window_closed);
  glutSetCursor(GLUT_CURSOR_NONE);
}

void set_fixed_gl_state()
{
  glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
  glEnable(GL_STENCIL_TEST);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glEnable(GL_NORMALIZE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  if (getenv("MODEL_IS_BROKEN")) glFrontFace(GL_CW);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
}

void face_the_model(const aiScene* scene)
{
  aiVector3D min, max;
  Util::get_bounding_box(scene, &min, &max);
  const aiVector3D centre = (min + max) * (0.5f * Util::scene_scale(scene));
  camera = Camera(centre + aiVector3D(0, 0, 3), centre + aiVector3D(0, 0, -5), centre + aiVector3D(0, 1, 0), 0.1f);
}

// The level: a whole number, where text that is not a number counts as 0. Reports a level out of
// range or below 0, and returns -1 for it.
static int read_level(const char* text)
{
  errno = 0;
  const long level = strtol(text, nullptr, 10);
  if (errno == ERANGE || level > INT_MAX || level < INT_MIN) {
    fprintf(stderr, "The level %s is out of range.\n", text);
    return -1;
  }
  if (level < 0) {
    fprintf(stderr, "The level must be 0 or more, not %ld.\n", level);
    return -1;
  }
  return static_cast<int>(level);
}

void start_cut(const aiScene* imported, int level)
{
  scene = imported;
  face_the_model(imported);
  load_model(imported);
  status = CUTTING;
  opening_sequence = true;
  cut_target = static_cast<int>(std::min<long>(level + 2L, MAX_PIECES));
  cut_started = elapsed_time();
  cut_worker.start(imported, level);
}

void finish_cut()
{
  PlaySet ready = cut_worker.collect();
  clear_pieces();
  // The whole model's meshes are drawn no more.
  Draw::forget_buffers_except(ready.scene);
  if (!ready.scene) exit(-1);
  scene = ready.scene;
  face_the_model(scene);
  for (std::unique_ptr<Model>& piece : ready.pieces) pieces.push_back(piece.release());
  adjacent = std::move(ready.touching.adjacent);
  piece_groups = ready.touching.groups;
  if (hud.preview) aim_preview();
  // The opening sequence is timed from here, not from the start of the cut.
  start_time = elapsed_time();
  sys_time = 0;
  status = OBSERVING;
}

int run_game(int argc, char** argv)
{
  if (argc != 2 && argc != 3) return -1;
  // Diagnostics appear as they happen, also when standard output is a pipe or a file.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  srand(static_cast<unsigned int>(time(nullptr)));
  window_width = 900;
  window_height = 600;
  // GLUT takes its own options out of the arguments: what is left is the model and the level.
  open_window(&argc, argv);
  if (argc < 2) return -1;  // only GLUT's options were given
  const bool with_level = argc == 3;
  const int level = with_level ? read_level(argv[2]) : 0;
  if (level < 0) return -1;

  const aiScene* imported = Util::loadasset(argv[1]);
  if (!imported) return -1;
  if (with_level) {
    start_cut(imported, level);
  } else {
    if (!playable(imported)) return -1;
    scene = imported;
    status = SOLVING;
    face_the_model(imported);
    load_model(imported);
    build_adjacent();
    start_time = elapsed_time();
  }
  set_fixed_gl_state();
  glutMainLoop();
  // The cut scene shares the import's arrays: releasing the import releases both.
  aiReleaseImport(imported);
  return 0;
}
