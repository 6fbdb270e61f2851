// Preloaded into the game by an end-to-end test. The cut's report of its end, the line "Number
// of segments: N", waits until the file that MORVEL_CUT_GATE names exists: until then the cut
// has provably not ended, however fast the machine. Only a hang keeps it waiting the minute.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

const char REPORT[] = "Number of segments";

void wait_for_gate()
{
  const char* gate = std::getenv("MORVEL_CUT_GATE");
  if (!gate) return;
  for (int tenths = 0; tenths < 600 && access(gate, F_OK) != 0; ++tenths) usleep(100000);
}

}  // namespace

extern "C" int printf(const char* format, ...)
{
  if (std::strncmp(format, REPORT, sizeof REPORT - 1) == 0) wait_for_gate();
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vprintf(format, arguments);
  va_end(arguments);
  return written;
}
