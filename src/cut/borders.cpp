// Walking the borders of a surface's pieces.

#include "cut/borders.h"

#include <algorithm>

namespace Cut {

bool Border::cut(Halfedge h) const
{
  const Halfedge o = _mesh.opposite(h);
  // The border tests come first because a border halfedge has no face, so piece() would have no
  // label to look up.
  return !_mesh.is_border(h) && !_mesh.is_border(o) && piece(h) != piece(o);
}

std::vector<Loop> Border::loops() const
{
  std::vector<bool> seen(_mesh.number_of_halfedges(), false);
  std::vector<Loop> loops;
  for (Halfedge h : _mesh.halfedges()) {
    if (seen[h] || !bounds(h)) continue;
    Loop loop;
    for (Halfedge g = h; !seen[g]; g = next(g)) {
      seen[g] = true;
      loop.push_back(g);
    }
    // A walk that stopped at a halfedge taken by an earlier walk, not back at its own start, is
    // dropped.
    if (next(loop.back()) == loop.front()) loops.push_back(std::move(loop));
  }
  return loops;
}

bool Border::junction(Vertex v) const
{
  std::vector<std::size_t> around;
  int cut_edges = 0;
  for (Halfedge h : halfedges_around_target(_mesh.halfedge(v), _mesh)) {
    if (_mesh.is_border(h)) return true;
    around.push_back(piece(h));
    cut_edges += cut(h) ? 1 : 0;
  }
  std::sort(around.begin(), around.end());
  // Counting edges as well as pieces matters: labels 1, 2, 1, 2 around v are two pieces but four
  // cut edges, so v is a junction.
  return cut_edges != 2 || std::unique(around.begin(), around.end()) - around.begin() > 2;
}

bool Border::bounds(Halfedge h) const
{
  if (_mesh.is_border(h)) return false;
  const Halfedge o = _mesh.opposite(h);
  return _mesh.is_border(o) || piece(o) != piece(h);
}

Halfedge Border::next(Halfedge h) const
{
  // Needs an h that bounds its piece: round a vertex with no bounding halfedge the turn would
  // never end.
  Halfedge n = _mesh.next(h);
  while (!bounds(n)) n = _mesh.next(_mesh.opposite(n));
  return n;
}

Networks::Networks(const Mesh& mesh, const Border& border) : _groups(mesh.number_of_vertices())
{
  for (Mesh::Edge_index e : mesh.edges()) {
    const Halfedge h = mesh.halfedge(e);
    // Rim edges join nothing, so networks touching the same rim stay separate.
    if (border.cut(h)) _groups.join(mesh.source(h), mesh.target(h));
  }
}

}  // namespace Cut
