// The cut on a worker thread. The thread only reads the imported scene, which the main thread
// only draws, and hands its result over through an atomic flag.

#include "shell/cut_worker.h"

#include <cstdio>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "cut/cut.h"

namespace {

const int CUT_NICENESS = 5;

}  // namespace

CutWorker::CutWorker() : _cut(Util::cut) {}

void CutWorker::use_cut(Cut cut)
{
  _cut = cut ? std::move(cut) : Cut(Util::cut);
}

void CutWorker::start(const aiScene* scene, int level)
{
  _done.store(false, std::memory_order_relaxed);
  _result = PlaySet();
  _thread = std::thread([this, scene, level] {
    // The window's thread comes first, so that it keeps drawing and answering. On Linux a
    // priority set by thread id is that thread's alone, and the threads the cut starts inherit it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), CUT_NICENESS);
    // The pieces and how they touch are made here too: on a large model that takes the window
    // seconds.
    _result = cut_or_say_why(scene, level);
    _done.store(true, std::memory_order_release);
  });
}

PlaySet CutWorker::cut_or_say_why(const aiScene* scene, int level)
{
  try {
    return play_set(_cut(scene, level));
  } catch (const char* message) {
    fprintf(stderr, "Cannot cut the model: %s\n", message);
  } catch (const std::exception& e) {
    fprintf(stderr, "Cannot cut the model: %s\n", e.what());
  }
  return PlaySet();
}

PlaySet CutWorker::collect()
{
  if (_thread.joinable()) _thread.join();
  return std::move(_result);
}
