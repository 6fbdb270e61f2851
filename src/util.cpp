// Small numeric helpers and the read-backs from the frame buffer.

#include "util.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

namespace Util {

// Splits index ranges over threads, computes with angles and vectors, and reads the stencil
// buffer. The split gives neighbouring ranges a common bound, so nothing is skipped or done twice:
// 10 items on 4 threads give 0-2, 2-5, 5-7 and 7-10. With fewer items than threads, some calls get
// an empty range.
void on_all_cores(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work)
{
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  std::vector<std::exception_ptr> failure(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      try {
        work(t * count / threads, (t + 1) * count / threads);
      } catch (...) {
        // An exception leaving a thread's function would end the process; each thread has its own
        // slot, so no lock is needed.
        failure[t] = std::current_exception();
      }
    });
  }
  // All threads are joined before any rethrow, as they still use this function's locals.
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& e : failure) {
    if (e) std::rethrow_exception(e);
  }
}

float random(float left, float right)
{
  const float r = static_cast<float>(static_cast<double>(rand()) / 2147483647.0);
  return (right - left) * r + left;
}

aiVector3D cross(const aiVector3D& v1, const aiVector3D& v2)
{
  return aiVector3D(v1.y * v2.z - v1.z * v2.y, v1.z * v2.x - v1.x * v2.z, v1.x * v2.y - v1.y * v2.x);
}

float to_degree(float radian)
{
  const float product = 90 * radian;
  // acos(0) is a quarter turn in radians, matching the 90 above.
  return static_cast<float>(static_cast<double>(product) / std::acos(0.0));
}

float to_radian(float degree)
{
  return static_cast<float>(std::acos(0.0) * static_cast<double>(degree) / 90.0);
}

aiVector3D rotate(float angle, const aiVector3D& v, const aiVector3D& axis)
{
  const float x = axis.x, y = axis.y, z = axis.z;
  const float c = std::cos(to_radian(angle));
  const float s = std::sin(to_radian(angle));
  aiVector3D r;
  // The rows of the axis-angle matrix; an axis not of unit length would distort the result.
  r.x = ((1 - c) * x * x + c) * v.x + ((1 - c) * x * y - z * s) * v.y + ((1 - c) * x * z + y * s) * v.z;
  r.y = ((1 - c) * x * y + z * s) * v.x + ((1 - c) * y * y + c) * v.y + ((1 - c) * y * z - x * s) * v.z;
  r.z = ((1 - c) * x * z - y * s) * v.x + ((1 - c) * y * z + x * s) * v.y + ((1 - c) * z * z + c) * v.z;
  return r;
}

int inspect(int x, int y)
{
  // Stays 0 if the read fails.
  GLubyte data = 0;
  glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &data);
  return data;
}

}  // namespace Util
