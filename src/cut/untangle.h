#pragma once
// Cut faces that cross parted: a face of a piece that crosses the piece's other faces, or folds
// over itself, drawn again across its own border.

#include <cstddef>
#include <set>
#include <vector>

#include "cut/cap_faces.h"
#include "cut/inside.h"

namespace Cut {

// Per piece, its caps with each face that crosses the piece's others or itself, or meets one
// beyond a corner they share (the triangles it shares with one neighbour, or those it holds
// alone), spanned afresh across its own border in its place, in both pieces alike: by a film, a
// faired fan, a cover through its plane, triangles over its points or those of least area over
// them, the first with which the piece meets itself less and neither piece crosses more. The
// `pieces` named are looked at; the neighbours across their faces may change too.
void untangle(std::vector<Cap>& caps, const std::set<std::size_t>& pieces, const Inside& inside);

}  // namespace Cut
