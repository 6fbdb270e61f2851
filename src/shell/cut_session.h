#pragma once
// The cut's session: the whole model shown while the cut runs, then its pieces.

#include <assimp/scene.h>

// Shows the imported model whole and starts cutting it at `level` on a worker thread.
void start_cut(const aiScene* imported, int level);
// Called by the idle step once the cut has ended: its pieces, built on the cut's thread, replace
// the whole model and the opening sequence begins. A cut that failed, or that cannot be played,
// ends the game with status 255.
void finish_cut();
// The quit key: status 0, at once, also while a cut is running.
void quit_game();
