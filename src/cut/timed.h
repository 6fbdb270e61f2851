#pragma once
// Timing the steps of the cut.

#include <chrono>

namespace Cut {

// Runs `step`, adding its duration in seconds to `total`, also when it throws.
template <class Step>
auto timed(double& total, Step step)
{
  struct Add {
    double& total;
    std::chrono::steady_clock::time_point start;
    ~Add() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
  } add{total, std::chrono::steady_clock::now()};
  return step();
}

}  // namespace Cut
