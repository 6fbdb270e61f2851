#pragma once
// Cut faces that cross parted: a face of a piece that crosses the piece's other faces, or folds
// over itself, drawn again across its own border.

#include <cstddef>
#include <set>
#include <vector>

#include "cut/cap_faces.h"
#include "cut/inside.h"

namespace Cut {

// Per piece, its caps with each face that crosses the piece's others or itself (the triangles it
// shares with one neighbour, or those it holds alone) spanned by a film across the face's border
// in its place, in both pieces alike, where the pieces it bounds then cross less and none crosses
// more. Only the `pieces` named are looked at.
void untangle(std::vector<Cap>& caps, const std::set<std::size_t>& pieces, const Inside& inside);

}  // namespace Cut
