// Two pieces' contact, face by face.

#include "piece_contact.h"

#include "pieces/adjacency.h"

bool pieces_touch(const Model& a, const Model& b)
{
  // A shared mesh that is no cap settles it before any face is placed.
  for (const Model::Part& part : a.parts()) {
    if (!part.cap && b.holds_mesh(part.mesh)) return true;
  }
  const std::vector<PlacedFace> mine = placed_faces(a);
  const std::vector<PlacedFace> theirs = placed_faces(b);
  // Taken from `a` alone, so the order of the arguments can matter when the pieces' distances
  // differ.
  const double distance = a.contact_distance();
  for (const PlacedFace& x : mine) {
    for (const PlacedFace& y : theirs) {
      if (faces_touch(x, y, distance)) return true;
    }
  }
  return false;
}
