#pragma once
// Closing the pieces where the cut opened them, so that each is a solid and not a shell.

#include <array>
#include <cstddef>
#include <tuple>
#include <vector>

#include "cut/inside.h"
#include "cut/mesh.h"
#include "cut/piece_scene.h"

namespace Cut {

// Per piece (`label`, per face of `surface`, numbered 0 to count - 1), the triangles that close it
// along every loop of its border that the cut made, wound as the surface is so that they face out
// of the piece. A loop with an edge of the surface's own border stays open. The loops that the
// cut's borders join into one network share one point inside, to which every piece along them is
// closed: two neighbours then share their cut face, and together they fill the model. Where the
// faces drawn to that point cross one another, points near the middle of the network's junctions
// and beneath that of its pieces are tried too, and the faces that cross least taken, where they
// close no more loops alone and fold little more. Where pieces cannot be closed to that point, the
// points they were closed to instead are tried in its place, and taken where more of the faces are
// shared. Where no seam between two junctions of a network gives faces, as round a bend, a step or
// a hollow of the model, the seam may run along a way inside, where that leaves fewer loops to be
// closed alone, and no more faces unshared, and folds little more. A loop whose network would reach
// out of the solid from that point gets a point of its own, or a cap over its own points or through
// its plane, or a film drawn across it, or the triangles of least area over its points (a strip
// through a thin wall), or, where none of these stays inside, no cap. Two loops left open that
// bound one face with a hole in it are closed together by a ring. A loop still open, and the same
// loop seen from the piece across it, are covered through its plane with its shadow smoothed
// further, where that crosses none of the caps of the pieces that meet the loop. Where a network's
// caps still cross, a face of a piece that crosses the piece's others or itself is spanned afresh
// across its own border, in both pieces that share it.
std::vector<std::vector<CapTriangle>> close_pieces(const Mesh& surface, const std::vector<std::size_t>& label,
                                                   std::size_t count);

// How far the caps of the pieces (`label`, per face) fall short of closing them: the loops the cut
// made that they leave open, then the triangles of theirs that not exactly one other piece holds
// wound the other way, then the pairs of pieces whose shared triangles fold back over themselves.
// Less is better, in that order.
typedef std::tuple<std::size_t, std::size_t, std::size_t> Shortfall;
Shortfall shortfall(const Mesh& surface, const std::vector<std::size_t>& label,
                    const std::vector<std::vector<CapTriangle>>& caps);

}  // namespace Cut
