// The cut's session: the whole model shown while the cut runs on its thread, its pieces taken over
// when it ends, and the way out while it runs.

#include "shell/cut_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include "drawing/hud.h"
#include "drawing/meshes.h"
#include "shell/state.h"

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
