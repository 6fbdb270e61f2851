// The cut on a worker thread. The thread only reads the imported scene, which the main thread
// only draws, and hands its result over through an atomic flag.

#include "cut_worker.h"

#include <cstdio>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "util.h"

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
  _result = nullptr;
  _failure.clear();
  _thread = std::thread([this, scene, level] {
    // The window's thread comes first, so that it keeps drawing and answering. On Linux a
    // priority set by thread id is that thread's alone, and the threads the cut starts inherit it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), CUT_NICENESS);
    try {
      _result = _cut(scene, level);
    } catch (const char* message) {
      _failure = message;
    } catch (const std::exception& e) {
      _failure = e.what();
    }
    _done.store(true, std::memory_order_release);
  });
}

const aiScene* CutWorker::collect()
{
  if (_thread.joinable()) _thread.join();
  if (!_result) fprintf(stderr, "Cannot cut the model: %s\n", _failure.c_str());
  return _result;
}
