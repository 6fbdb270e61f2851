// Preloaded into the game by the frame benchmarks: writes the wall-clock time in milliseconds of
// every buffer swap, one a line, to the file named by SWAP_LOG, then swaps as the game asked. The
// wall clock is the one the scripts read with `date`, so that a swap can be timed from the start.

#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int log_file()
{
  static const int fd = [] {
    const char* path = getenv("SWAP_LOG");
    return path ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
  }();
  return fd;
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
  typedef void (*Swap)(Display*, GLXDrawable);
  static const Swap swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  char line[32];
  const int length = snprintf(line, sizeof line, "%lld\n", now.tv_sec * 1000LL + now.tv_nsec / 1000000);
  if (log_file() >= 0 && write(log_file(), line, static_cast<size_t>(length)) < 0) perror("SWAP_LOG");
  swap(display, drawable);
}
