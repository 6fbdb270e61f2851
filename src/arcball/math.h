#pragma once

// The square of any number type.
template <class T>
T sqr(const T& x)
{
  return x * x;
}
