// Sharing work out over the cores.

#include "util/cores.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace Util {

// Gives each thread a contiguous range, waits for all, then rethrows the failure of the lowest
// range.
void on_all_cores(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work)
{
  // hardware_concurrency may return 0 when the count is unknown.
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  std::vector<std::exception_ptr> failure(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      try {
        // Multiplying before dividing spreads the remainder: 7 items on 2 threads give 0-3 and
        // 3-7.
        work(t * count / threads, (t + 1) * count / threads);
      } catch (...) {
        failure[t] = std::current_exception();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& e : failure) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace Util
