#pragma once
// The hint after a miss: how the released piece stands against the neighbour it came nearest to
// joining, in the terms the join tests, and which way to move it, as the player sees it.

#include <string>

#include "pieces/model.h"

// The player's view: unit vectors to the right, up and straight ahead.
struct ViewAxes {
  aiVector3D right, up, ahead;
};

// How far, in world units, the piece's centre must move before it fits: 0 when it fits.
float distance_to_fit(const Alignment& a);
// "It fits here" when the alignment fits; otherwise what is off, and how far and which way the
// place where it fits best lies, for example
// "Missed: 12 % too far from its neighbour; move it 15 % left and a little up".
std::string placement_hint(const Alignment& a, const ViewAxes& view);
