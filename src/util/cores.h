#pragma once
// Work shared out over the machine's cores.

#include <cstddef>
#include <functional>

namespace Util {

// Runs work(begin, end) over [0, count) split into one range per core, each on a thread of its
// own, and returns when all are done; rethrows the first exception any of them threw.
void on_all_cores(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work);

}  // namespace Util
