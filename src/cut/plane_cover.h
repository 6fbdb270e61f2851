#pragma once
// A loop covered through the plane it faces most, for loops that no fan from one point inside can
// close, such as the cross-section of a flanged wheel.

#include <optional>
#include <vector>

#include "cut/cap_faces.h"
#include "cut/inside.h"

namespace Cut {

// The polygon, given in the order a cap runs round it, laid onto the plane it faces most and
// triangulated there with points of its own inside about as far apart as its own, then drawn
// tight as a soap film with its border held; where a few of its triangles pass through a wrinkle
// of the surface, their points off the border moved a little to miss it. None where a point
// follows itself, where its shadow on that plane, smoothed `smoothing` times (each drawing its
// points halfway towards their neighbours' middle), crosses or touches itself, or where the face
// would cross or run along the surface, leave the solid or fold over itself. Once is enough for
// most loops: more rounds the shadow's inner corners off, and the cover laid out by it may then
// run into space the solid does not fill.
std::optional<Cap> cover_through_plane(const std::vector<Point3>& polygon, const Inside& inside, int smoothing = 1);

// Rounds of smoothing a loop's shadow for a cover over a loop that nothing else closes: enough to
// take out folds a few steps deep, as where a border climbs the sides of teeth. Each try costs a
// film drawn and checked, and most such loops find no cover.
const int FURTHER_SMOOTHING = 16;

}  // namespace Cut
