#pragma once
// Whether two pieces touch, pair by pair, as the definition says: what the game's one sort and grid
// over every piece must agree with.

#include "pieces/model.h"

// True when the two pieces hold a common mesh, or when their surfaces, where the model puts them,
// come within contact_distance() of each other. Caps do not count.
bool pieces_touch(const Model& a, const Model& b);
