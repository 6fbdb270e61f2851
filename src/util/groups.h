#pragma once
// Things numbered 0 to n - 1 in groups, joined two groups at a time (a union-find).

#include <cstddef>
#include <numeric>
#include <vector>

class Groups {
 public:
  explicit Groups(std::size_t n) : _parent(n), _count(n) { std::iota(_parent.begin(), _parent.end(), 0); }

  // The group's representative: the same for every member.
  std::size_t find(std::size_t x)
  {
    while (_parent[x] != x) x = _parent[x] = _parent[_parent[x]];
    return x;
  }

  // Makes one group of x's and y's; false when they were one already.
  bool join(std::size_t x, std::size_t y)
  {
    x = find(x);
    y = find(y);
    if (x == y) return false;
    _parent[x] = y;
    --_count;
    return true;
  }

  // How many groups there are.
  std::size_t count() const { return _count; }

 private:
  std::vector<std::size_t> _parent;
  std::size_t _count;
};
