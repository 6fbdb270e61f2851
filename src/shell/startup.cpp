// Start-up: the command line, the window and its fixed state, and the game's first scene.

#include "shell/startup.h"

#include <GL/freeglut.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <assimp/cimport.h>

#include "drawing/display.h"
#include "import/import.h"
#include "play/idle.h"
#include "play/input.h"
#include "play/rules.h"
#include "shell/cut_session.h"
#include "shell/state.h"

namespace {

// GLUT ends the process itself when the window is closed, and also calls this as it cleans up
// at any exit; only a running cut needs the quick way out.
void on_window_closed()
{
  if (cut_worker.running()) quit_game();
}

void open_window(int* argc, char** argv)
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
  // Held keys walk by the time they are held, so the system's repeats would only add to it.
  glutIgnoreKeyRepeat(1);
  glutKeyboardUpFunc(onKeyboardUp);
  glutEntryFunc(onEntry);
  glutPassiveMotionFunc(onPassiveMouse);
  glutMotionFunc(onMotion);
  glutMouseFunc(onMouse);
  glutCloseFunc(on_window_closed);
  glutSetCursor(GLUT_CURSOR_NONE);
}

// The level: a whole number, where text that is not a number counts as 0. Reports a level out of
// range or below 0, and returns -1 for it.
int read_level(const char* text)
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

}  // namespace

void reshape(int width, int height)
{
  window_width = width;
  window_height = height;
  // The crosshair stands over another point of the scene.
  request_pick();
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
