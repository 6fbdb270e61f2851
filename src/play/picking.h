#pragma once
// Picking: which piece the crosshair stands on, read back from the stencil ids of the frame drawn
// last, and the highlight that marks it.

// Marks the piece with this id as the one pointed at, and no other; 0 for none.
void highlight(int id);
// Moves the highlight to the piece under the crosshair in the pieces just drawn, unless a piece
// is held: the highlight then marks exactly what the grab key would take.
void pick_at_crosshair();

namespace Util {

// The stencil value, 0 to 255, at window pixel (x, y), origin at the bottom-left: the id of the
// piece drawn nearest there in the last frame, or 0.
int inspect(int x, int y);

}  // namespace Util
