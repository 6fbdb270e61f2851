#pragma once
// Closing a piece that holds one skin of a thin wall: where the cut parts a wall's two skins in
// different places, as it does on mechanical parts, the piece's solid is the half of the wall
// beneath its skin, and no face over its border's points bounds it.

#include <cstddef>
#include <optional>
#include <vector>

#include "cut/cap_faces.h"
#include "cut/mesh.h"

namespace Cut {

// The piece's closing faces, in place of its caps, where it is a thin wall: its own surface turned
// round and moved in along the surface's normal at each point to the centre of the largest ball
// inside the solid that touches it there (halfway through a thin wall), or nearer the surface
// where the sheet would otherwise fold, with a strip from each edge of its border down to the
// sheet. None where the piece borders the surface's own hole, a point has nothing beneath it, the
// piece is thicker than a wall, or the faces cross the surface or each other or leave the solid.
std::optional<Cap> sheet_beneath(const Mesh& surface, const std::vector<std::size_t>& label, std::size_t piece,
                                 const Inside& inside);

}  // namespace Cut
