#pragma once
// Where pieces touch: their faces where the model puts them, and how near two faces come.

#include <array>
#include <vector>

#include "pieces/model.h"

// A face where the model puts it, as a point, a segment or a triangle: 1 to 3 distinct corners.
// Polygons of more corners are fanned into triangles, and flat triangles become segments.
struct PlacedFace {
  std::array<Point3, 3> corner;
  int corners;
  CGAL::Bbox_3 box;
};

typedef std::vector<std::vector<bool>> Matrix;

// Which pieces touch, by index, and how many groups of touching pieces they form.
// adjacent[i][j] is pieces[i]->adjacent(*pieces[j]) for i != j, found with one sort of every
// corner and one grid of every face rather than pair by pair.
struct Touching {
  Matrix adjacent;
  int groups;
};
Touching touching(const std::vector<Model*>& pieces);

// Every face of every mesh the piece holds, placed; faces with a NaN corner are left out.
std::vector<PlacedFace> placed_faces(const Model& piece);
// True when the two faces come within `distance` of each other; faces that cross are at 0.
bool faces_touch(const PlacedFace& a, const PlacedFace& b, double distance);
