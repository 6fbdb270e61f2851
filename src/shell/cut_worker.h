#pragma once
// A cut on a thread of its own, so that the window keeps drawing and answering while it runs.

#include <atomic>
#include <functional>
#include <thread>

#include <assimp/scene.h>

#include "pieces/pieces.h"

class CutWorker {
 public:
  // What cuts the scene on the worker thread: Util::cut unless a test puts its own in place.
  typedef std::function<aiScene*(const aiScene*, int)> Cut;

  CutWorker();
  CutWorker(const CutWorker&) = delete;
  CutWorker& operator=(const CutWorker&) = delete;

  // Tests hold the cut with one of their own, to watch the game while it provably runs; an empty
  // one puts Util::cut back. Only between cuts.
  void use_cut(Cut cut);

  // Starts cutting `scene` at `level`; the scene must stay unchanged until the cut is collected.
  void start(const aiScene* scene, int level);
  // Started and not yet collected.
  bool running() const { return _thread.joinable(); }
  // The cut has ended, one way or the other.
  bool finished() const { return _done.load(std::memory_order_acquire); }
  // Waits for the end of the cut. The cut scene with its pieces, built on the cut's thread; or a
  // set with no scene, after printing why the model cannot be cut or played.
  PlaySet collect();

 private:
  // The cut scene with its pieces, or none after printing why.
  PlaySet cut_or_say_why(const aiScene* scene, int level);

  Cut _cut;
  std::thread _thread;
  std::atomic<bool> _done{false};
  PlaySet _result;
};
