// Which pieces touch where the model puts them, and the groups they form.

#include "pieces/adjacency.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

#include <CGAL/squared_distance_3.h>
#include <assimp/cimport.h>

#include "util/groups.h"

namespace {

typedef Kernel::Segment_3 Segment3;
typedef Kernel::Triangle_3 Triangle3;

bool is_finite(const aiVector3D& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Point3 to_point(const aiVector3D& v)
{
  return Point3(v.x, v.y, v.z);
}

// A point, segment or triangle through the given corners, without repeated or flat corners.
PlacedFace face_through(std::array<Point3, 3> c, int count)
{
  if (count == 3 && (c[2] == c[0] || c[2] == c[1])) count = 2;
  if (count >= 2 && c[1] == c[0]) {
    c[1] = c[2];
    --count;
  }
  if (count == 2 && c[1] == c[0]) count = 1;
  if (count == 3 && CGAL::collinear(c[0], c[1], c[2])) {
    // The two corners farthest apart span the flat triangle.
    int skip = 0;
    double longest = -1;
    for (int k = 0; k < 3; ++k) {
      const double d = CGAL::squared_distance(c[(k + 1) % 3], c[(k + 2) % 3]);
      if (d > longest) {
        longest = d;
        skip = k;
      }
    }
    c = {c[(skip + 1) % 3], c[(skip + 2) % 3], c[(skip + 2) % 3]};
    count = 2;
  }
  CGAL::Bbox_3 box = c[0].bbox();
  for (int k = 1; k < count; ++k) box += c[k].bbox();
  return {c, count, box};
}

void add_placed_faces(const aiMesh* mesh, const aiMatrix4x4& placement, std::vector<PlacedFace>& faces)
{
  // Exactly the identity: the import library's IsIdentity() lets each entry be off by a hundredth,
  // and a part moved by less than that would be measured where it was modelled.
  const bool moved = placement != aiMatrix4x4();
  const auto corner = [&](unsigned int index) {
    aiVector3D v = mesh->mVertices[index];
    if (moved) aiTransformVecByMatrix4(&v, &placement);
    return v;
  };
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    const unsigned int n = face.mNumIndices;
    // A corner at infinity or not a number, where it stands once placed, touches nothing; it
    // would stretch the grid of cells over an infinite box.
    bool finite = n > 0;
    for (unsigned int k = 0; k < n; ++k) finite = finite && is_finite(corner(face.mIndices[k]));
    if (!finite) continue;
    const Point3 first = to_point(corner(face.mIndices[0]));
    if (n <= 3) {
      faces.push_back(face_through(
          {first, to_point(corner(face.mIndices[std::min(1u, n - 1)])), to_point(corner(face.mIndices[n - 1]))},
          static_cast<int>(n)));
      continue;
    }
    for (unsigned int k = 1; k + 1 < n; ++k) {
      faces.push_back(
          face_through({first, to_point(corner(face.mIndices[k])), to_point(corner(face.mIndices[k + 1]))}, 3));
    }
  }
}

Segment3 segment(const PlacedFace& f)
{
  return Segment3(f.corner[0], f.corner[1]);
}

Triangle3 triangle(const PlacedFace& f)
{
  return Triangle3(f.corner[0], f.corner[1], f.corner[2]);
}

// Squared distance from a point to a face of any kind.
double point_distance(const Point3& p, const PlacedFace& f)
{
  switch (f.corners) {
    case 1: return CGAL::squared_distance(p, f.corner[0]);
    case 2: return CGAL::squared_distance(p, segment(f));
    default: return CGAL::squared_distance(p, triangle(f));
  }
}

// Squared distance from a segment to a triangle.
double segment_triangle_distance(const PlacedFace& s, const PlacedFace& t)
{
  if (CGAL::do_intersect(segment(s), triangle(t))) return 0;
  double d = std::min(point_distance(s.corner[0], t), point_distance(s.corner[1], t));
  for (int k = 0; k < 3; ++k) {
    d = std::min(d, CGAL::squared_distance(segment(s), Segment3(t.corner[k], t.corner[(k + 1) % 3])));
  }
  return d;
}

bool boxes_within(const CGAL::Bbox_3& a, const CGAL::Bbox_3& b, double distance)
{
  for (int k = 0; k < 3; ++k) {
    if (a.min(k) - distance > b.max(k) || b.min(k) - distance > a.max(k)) return false;
  }
  return true;
}

void link(Matrix& adjacent, int i, int j)
{
  if (i == j) return;
  adjacent[i][j] = true;
  adjacent[j][i] = true;
}

// Two pieces holding the same mesh touch without looking at a vertex.
void link_shared_meshes(const std::vector<Model*>& pieces, Matrix& adjacent)
{
  std::map<unsigned int, std::vector<int>> holders;
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (const Model::Part& part : pieces[i]->parts()) {
      if (!part.cap) holders[part.mesh].push_back(static_cast<int>(i));
    }
  }
  for (const auto& entry : holders) {
    const std::vector<int>& h = entry.second;
    for (size_t a = 0; a < h.size(); ++a) {
      for (size_t b = a + 1; b < h.size(); ++b) link(adjacent, h[a], h[b]);
    }
  }
}

struct PieceFace {
  PlacedFace face;
  int piece;
};

std::vector<PieceFace> all_placed_faces(const std::vector<Model*>& pieces)
{
  std::vector<PieceFace> faces;
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (const PlacedFace& f : placed_faces(*pieces[i])) faces.push_back({f, static_cast<int>(i)});
  }
  return faces;
}

struct Corner {
  Point3 position;
  int piece;
};

// A shared corner position is a contact at distance 0. One sort over every corner finds them all
// at once, which settles most pairs before the search for nearby faces.
void link_shared_positions(const std::vector<PieceFace>& faces, Matrix& adjacent)
{
  std::vector<Corner> corners;
  for (const PieceFace& f : faces) {
    for (int k = 0; k < f.face.corners; ++k) corners.push_back({f.face.corner[k], f.piece});
  }
  std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) {
    return std::tie(a.position, a.piece) < std::tie(b.position, b.piece);
  });
  corners.erase(
      std::unique(corners.begin(), corners.end(),
                  [](const Corner& a, const Corner& b) { return a.position == b.position && a.piece == b.piece; }),
      corners.end());
  for (size_t begin = 0; begin < corners.size();) {
    size_t end = begin + 1;
    while (end < corners.size() && corners[end].position == corners[begin].position) ++end;
    for (size_t a = begin; a < end; ++a) {
      for (size_t b = a + 1; b < end; ++b) link(adjacent, corners[a].piece, corners[b].piece);
    }
    begin = end;
  }
}

// A uniform grid over the model: two faces within `distance` of each other both reach into some
// cell when each is spread over the cells its box, grown by half the distance, overlaps.
class Grid {
 public:
  Grid(const std::vector<PieceFace>& faces, double distance) : _half(distance / 2)
  {
    CGAL::Bbox_3 all;
    for (const PieceFace& f : faces) all += f.face.box;
    _origin = all;
    const double extent = std::max({all.xmax() - all.xmin(), all.ymax() - all.ymin(), all.zmax() - all.zmin()});
    _cell = std::max(extent / CELLS, distance);
    if (!(_cell > 0)) _cell = 1;
    // A few large slanted faces would each reach into most of the grid's cells: coarser cells
    // keep the entries to a few per face, and only cost more comparisons within a cell.
    while (entry_count(faces) > ENTRIES_PER_FACE * faces.size() + MIN_ENTRIES) _cell *= 2;
  }

  // (cell, face) for every cell that each face reaches into.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> cells_of(const std::vector<PieceFace>& faces) const
  {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
    for (std::uint32_t f = 0; f < faces.size(); ++f) {
      std::array<std::uint64_t, 3> lo, hi;
      reach(faces[f], lo, hi);
      for (std::uint64_t x = lo[0]; x <= hi[0]; ++x) {
        for (std::uint64_t y = lo[1]; y <= hi[1]; ++y) {
          for (std::uint64_t z = lo[2]; z <= hi[2]; ++z) entries.push_back({(x * SPAN + y) * SPAN + z, f});
        }
      }
    }
    return entries;
  }

 private:
  static constexpr double CELLS = 64;             // cells along the model's largest extent
  static constexpr std::uint64_t SPAN = 1 << 20;  // more indices than any axis can have
  static constexpr std::uint64_t ENTRIES_PER_FACE = 16;
  static constexpr std::uint64_t MIN_ENTRIES = 1 << 10;

  // The first and last cell along each axis that the face's grown box reaches into.
  void reach(const PieceFace& face, std::array<std::uint64_t, 3>& lo, std::array<std::uint64_t, 3>& hi) const
  {
    const CGAL::Bbox_3& b = face.face.box;
    for (int k = 0; k < 3; ++k) {
      lo[k] = index(b.min(k) - _half, k);
      hi[k] = index(b.max(k) + _half, k);
    }
  }

  std::uint64_t entry_count(const std::vector<PieceFace>& faces) const
  {
    std::uint64_t count = 0;
    for (const PieceFace& face : faces) {
      std::array<std::uint64_t, 3> lo, hi;
      reach(face, lo, hi);
      count += (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
    }
    return count;
  }

  std::uint64_t index(double coordinate, int axis) const
  {
    const double i = std::floor((coordinate - _origin.min(axis)) / _cell) + 1;
    return static_cast<std::uint64_t>(std::clamp(i, 0.0, static_cast<double>(SPAN - 1)));
  }

  double _half;
  double _cell = 1;
  CGAL::Bbox_3 _origin;
};

// Pieces that touch without sharing a corner: faces of two pieces not yet known to touch are
// compared only where they fall into the same cell of the grid.
void link_close_surfaces(const std::vector<PieceFace>& faces, double distance, Matrix& adjacent)
{
  const Grid grid(faces, distance);
  auto entries = grid.cells_of(faces);
  std::sort(entries.begin(), entries.end(), [&faces](const auto& a, const auto& b) {
    return std::tie(a.first, faces[a.second].piece, a.second) < std::tie(b.first, faces[b.second].piece, b.second);
  });
  const auto piece_of = [&](size_t e) { return faces[entries[e].second].piece; };
  for (size_t begin = 0; begin < entries.size();) {
    size_t end = begin;
    std::vector<size_t> runs;  // where each piece's faces start in this cell
    while (end < entries.size() && entries[end].first == entries[begin].first) {
      if (end == begin || piece_of(end) != piece_of(end - 1)) runs.push_back(end);
      ++end;
    }
    runs.push_back(end);
    for (size_t r = 0; r + 1 < runs.size(); ++r) {
      for (size_t t = r + 1; t + 1 < runs.size(); ++t) {
        const int a = piece_of(runs[r]), b = piece_of(runs[t]);
        bool touching = adjacent[a][b];
        for (size_t i = runs[r]; !touching && i < runs[r + 1]; ++i) {
          for (size_t j = runs[t]; !touching && j < runs[t + 1]; ++j) {
            touching = faces_touch(faces[entries[i].second].face, faces[entries[j].second].face, distance);
          }
        }
        if (touching) link(adjacent, a, b);
      }
    }
    begin = end;
  }
}

int count_groups(const Matrix& adjacent)
{
  const std::size_t n = adjacent.size();
  Groups groups(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (adjacent[i][j]) groups.join(i, j);
    }
  }
  return static_cast<int>(groups.count());
}

}  // namespace

std::vector<PlacedFace> placed_faces(const Model& piece)
{
  std::vector<PlacedFace> faces;
  for (const Model::Part& part : piece.parts()) {
    // Two neighbours' caps meet along their border: every piece would touch every piece around.
    if (!part.cap) add_placed_faces(piece.scene()->mMeshes[part.mesh], part.placement, faces);
  }
  return faces;
}

bool faces_touch(const PlacedFace& a, const PlacedFace& b, double distance)
{
  if (!boxes_within(a.box, b.box, distance)) return false;
  const double limit = distance * distance;
  if (a.corners == 3 && b.corners == 3) return CGAL::squared_distance(triangle(a), triangle(b)) <= limit;
  const PlacedFace& big = a.corners >= b.corners ? a : b;
  const PlacedFace& small = a.corners >= b.corners ? b : a;
  if (small.corners == 1) return point_distance(small.corner[0], big) <= limit;
  if (big.corners == 3) return segment_triangle_distance(small, big) <= limit;
  return CGAL::squared_distance(segment(small), segment(big)) <= limit;
}

bool Model::adjacent(const Model& target) const
{
  for (const Part& part : _parts) {
    if (!part.cap && target.holds_mesh(part.mesh)) return true;
  }
  const std::vector<PlacedFace> mine = placed_faces(*this);
  const std::vector<PlacedFace> theirs = placed_faces(target);
  const double distance = contact_distance();
  for (const PlacedFace& a : mine) {
    for (const PlacedFace& b : theirs) {
      if (faces_touch(a, b, distance)) return true;
    }
  }
  return false;
}

Touching touching(const std::vector<Model*>& pieces)
{
  Touching result{Matrix(pieces.size(), std::vector<bool>(pieces.size(), false)), 0};
  if (!pieces.empty()) {
    link_shared_meshes(pieces, result.adjacent);
    const std::vector<PieceFace> faces = all_placed_faces(pieces);
    link_shared_positions(faces, result.adjacent);
    link_close_surfaces(faces, pieces.front()->contact_distance(), result.adjacent);
  }
  result.groups = count_groups(result.adjacent);
  return result;
}
