#pragma once
// Cut faces spanned as a soap film would span their border, in place of fans to a far point.

#include "cut/cap_faces.h"
#include "cut/inside.h"

namespace Cut {

// The face with points of its own inside, spread as evenly as its border's, then each drawn
// towards the middle of its neighbours until the face is about as smooth as its border lets it
// be. Its border stays as it is, so that the faces and the surface around it still meet edge to
// edge. Where the smoothed face would leave the solid, half of the smoothing, or else the face as
// it was.
Cap faired(const Cap& face, const Inside& inside);

}  // namespace Cut
