// Measures of a cut's pieces: plain arithmetic on triangles.

#include "piece_shapes.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "util/cap_material.h"
#include "util/groups.h"

namespace Util {

namespace {

// An edge between two corners, lower corner first, and one triangle along it.
struct EdgeSide {
  unsigned int a, b;
  std::size_t triangle;
  bool operator<(const EdgeSide& o) const { return std::tie(a, b, triangle) < std::tie(o.a, o.b, o.triangle); }
};

// Every edge side, sorted so that the sides of one edge stand together.
std::vector<EdgeSide> edge_sides(const LabelledTriangles& mesh)
{
  std::vector<EdgeSide> sides;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k) {
      const unsigned int u = mesh.triangles[t][k], v = mesh.triangles[t][(k + 1) % 3];
      // Triangle (7, 2, 5) gives the sides (2, 7), (2, 5) and (5, 7).
      sides.push_back({std::min(u, v), std::max(u, v), t});
    }
  }
  std::sort(sides.begin(), sides.end());
  return sides;
}

// Calls visit(first, last) for each run of sides of one edge.
template <class Visit>
void for_each_edge(const std::vector<EdgeSide>& sides, Visit visit)
{
  // `end` carries over from run to run, and the inner loop moves it at least one place, as a side
  // matches itself. The `last` that visit gets is one past the run.
  for (std::size_t begin = 0, end = 0; begin < sides.size(); begin = end) {
    while (end < sides.size() && sides[end].a == sides[begin].a && sides[end].b == sides[begin].b) ++end;
    visit(begin, end);
  }
}

// Patches of triangles joined by edges, all of them or only within a piece.
Groups patches(const LabelledTriangles& mesh, const std::vector<EdgeSide>& sides, bool within_piece)
{
  Groups groups(mesh.triangles.size());
  for_each_edge(sides, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin + 1; k < end; ++k) {
      const std::size_t s = sides[begin].triangle, t = sides[k].triangle;
      if (!within_piece || mesh.piece[s] == mesh.piece[t]) groups.join(s, t);
    }
  });
  return groups;
}

// Joins patches within pieces only, so that a piece's patches are the distinct group roots among
// its triangles. A piece without triangles has no entry and does not count.
std::size_t pieces_in_patches(const LabelledTriangles& mesh, const std::vector<EdgeSide>& sides)
{
  Groups patched = patches(mesh, sides, true);
  std::map<std::size_t, std::vector<std::size_t>> roots;  // per piece
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) roots[mesh.piece[t]].push_back(patched.find(t));
  std::size_t several = 0;
  for (auto& [piece, r] : roots) {
    std::sort(r.begin(), r.end());
    // Sorted roots 4, 4, 9 leave two after std::unique, so the piece counts once, however many
    // patches it has.
    several += std::unique(r.begin(), r.end()) - r.begin() > 1 ? 1 : 0;
  }
  return several;
}

// The borders as a graph on corners: each corner's border edges (by the corner across), and
// whether three pieces or more meet at it.
struct BorderGraph {
  std::vector<std::vector<unsigned int>> across;
  std::vector<bool> junction;
};

// An edge is a border when its triangles belong to different pieces; an edge with a single
// triangle is none. Each border edge is entered at both of its corners, and walk() removes it from
// both.
BorderGraph border_graph(const LabelledTriangles& mesh, const std::vector<EdgeSide>& sides)
{
  BorderGraph graph{std::vector<std::vector<unsigned int>>(mesh.corners.size()),
                    std::vector<bool>(mesh.corners.size(), false)};
  for_each_edge(sides, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin + 1; k < end; ++k) {
      if (mesh.piece[sides[k].triangle] == mesh.piece[sides[begin].triangle]) continue;
      graph.across[sides[begin].a].push_back(sides[begin].b);
      graph.across[sides[begin].b].push_back(sides[begin].a);
      // Leaves the visit to this edge only. One entry is enough even where three pieces share the
      // edge, and a second would make the walk run along it twice.
      return;
    }
  });
  std::vector<std::vector<std::size_t>> pieces_at(mesh.corners.size());
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (unsigned int c : mesh.triangles[t]) pieces_at[c].push_back(mesh.piece[t]);
  }
  for (std::size_t c = 0; c < mesh.corners.size(); ++c) {
    std::vector<std::size_t>& p = pieces_at[c];
    std::sort(p.begin(), p.end());
    const bool three_pieces = std::unique(p.begin(), p.end()) - p.begin() >= 3;
    // Two pieces can make a junction too: where they meet like a chequerboard a corner has four
    // border edges, and where a border ends at an open rim it has one. A corner off the borders is
    // never one.
    graph.junction[c] = !graph.across[c].empty() && (three_pieces || graph.across[c].size() != 2);
  }
  return graph;
}

// Walks from corner `from` over the border edge to `next` until a junction or back at the start,
// marking the edges it uses.
BorderChain walk(const LabelledTriangles& mesh, BorderGraph& graph, unsigned int from, unsigned int next)
{
  BorderChain chain;
  chain.points.push_back(mesh.corners[from]);
  const auto use = [&graph](unsigned int u, unsigned int v) {
    auto& a = graph.across[u];
    a.erase(std::find(a.begin(), a.end(), v));
    auto& b = graph.across[v];
    b.erase(std::find(b.begin(), b.end(), u));
  };
  unsigned int at = from;
  while (true) {
    // Used up before the next step is chosen, so the walk cannot turn back on it and, with fewer
    // edges left at each step, must end.
    use(at, next);
    at = next;
    chain.points.push_back(mesh.corners[at]);
    // Tested before the junction, so that a border leaving a junction and returning to it counts
    // as closed.
    if (at == from) {
      chain.closed = true;
      return chain;
    }
    if (graph.junction[at] || graph.across[at].empty()) return chain;
    // A corner that is no junction began with two border edges and the walk came in by one, so the
    // one left is the only way on.
    next = graph.across[at].front();
  }
}

// Sums chords over `step` points each, with a shorter last one to the end point: eight points at
// step 6 give 0 to 6 and 6 to 7. Fewer than two points give 0; the step must be at least 1.
double length(const std::vector<aiVector3D>& points, std::size_t step)
{
  double sum = 0;
  std::size_t previous = 0;
  for (std::size_t k = step; previous + 1 < points.size(); k += step) {
    const std::size_t at = std::min(k, points.size() - 1);
    sum += (points[at] - points[previous]).Length();
    previous = at;
  }
  return sum;
}

// Six times the signed volume under the triangle, seen from the origin.
double volume_term(const aiVector3D& a, const aiVector3D& b, const aiVector3D& c)
{
  const double bx = b.x, by = b.y, bz = b.z, cx = c.x, cy = c.y, cz = c.z;
  return a.x * (by * cz - bz * cy) + a.y * (bz * cx - bx * cz) + a.z * (bx * cy - by * cx);
}

// Every edge of the triangles is used twice, once each way.
bool closed(const std::vector<std::array<unsigned int, 3>>& triangles)
{
  std::vector<std::pair<unsigned int, unsigned int>> edges;
  for (const auto& t : triangles) {
    for (int k = 0; k < 3; ++k) edges.push_back({t[k], t[(k + 1) % 3]});
  }
  std::sort(edges.begin(), edges.end());
  // A directed edge found twice means that two triangles run along it the same way, which no
  // consistently wound closed surface has. With no triangles at all the answer is true.
  if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return false;
  return std::all_of(edges.begin(), edges.end(), [&edges](const auto& e) {
    return std::binary_search(edges.begin(), edges.end(), std::make_pair(e.second, e.first));
  });
}

// Adds meshes' triangles to `mesh`, their corners welded by position with those already there.
class Welder {
 public:
  explicit Welder(LabelledTriangles& mesh) : _mesh(mesh) {}

  void add(const aiMesh* part, std::size_t piece, bool cap)
  {
    for (unsigned int f = 0; f < part->mNumFaces; ++f) {
      const aiFace& face = part->mFaces[f];
      if (face.mNumIndices != 3) continue;
      _mesh.triangles.push_back({corner(part->mVertices[face.mIndices[0]]), corner(part->mVertices[face.mIndices[1]]),
                                 corner(part->mVertices[face.mIndices[2]])});
      _mesh.piece.push_back(piece);
      _mesh.cap.push_back(cap);
    }
  }

 private:
  unsigned int corner(const aiVector3D& p)
  {
    // The number offered is the one a new corner would get; emplace ignores it where the position
    // is already known. Only exactly equal coordinates weld, 0 and -0 among them.
    const auto found = _welded.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<unsigned int>(_mesh.corners.size()));
    if (found.second) _mesh.corners.push_back(p);
    return found.first->second;
  }

  LabelledTriangles& _mesh;
  std::map<std::tuple<float, float, float>, unsigned int> _welded;
};

}  // namespace

// Fans each face out from its first corner, a quad 0 1 2 3 as 0 1 2 and 0 2 3. Over a closed shape
// the place of the origin cancels out; over an open one the result depends on it.
double signed_volume(const aiMesh* mesh)
{
  double six = 0;
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    for (unsigned int k = 1; k + 1 < face.mNumIndices; ++k) {
      six += volume_term(mesh->mVertices[face.mIndices[0]], mesh->mVertices[face.mIndices[k]],
                         mesh->mVertices[face.mIndices[k + 1]]);
    }
  }
  return six / 6;
}

// The caps are included, since without them a piece would be open where it was cut. A piece
// without triangles comes out closed, with volume 0.
std::vector<PieceSolid> piece_solids(const aiScene* cut)
{
  const LabelledTriangles mesh = triangles_of_cut(cut, true);
  std::vector<PieceSolid> solids(cut->mRootNode->mNumChildren);
  std::vector<std::vector<std::array<unsigned int, 3>>> triangles(solids.size());
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const auto& c = mesh.triangles[t];
    solids[mesh.piece[t]].volume += volume_term(mesh.corners[c[0]], mesh.corners[c[1]], mesh.corners[c[2]]) / 6;
    triangles[mesh.piece[t]].push_back(c);
  }
  for (std::size_t i = 0; i < solids.size(); ++i) solids[i].closed = closed(triangles[i]);
  return solids;
}

LabelledTriangles triangles_of_cut(const aiScene* cut, bool with_caps)
{
  LabelledTriangles mesh;
  // One welder for all pieces, so that a position has one number across them and borders can be
  // found by shared edges.
  Welder welder(mesh);
  const aiNode* root = cut->mRootNode;
  for (unsigned int i = 0; i < root->mNumChildren; ++i) {
    const aiNode* node = root->mChildren[i];
    for (unsigned int m = 0; m < node->mNumMeshes; ++m) {
      const aiMesh* part = cut->mMeshes[node->mMeshes[m]];
      const bool cap = is_cap(cut, part);
      if (with_caps || !cap) welder.add(part, i, cap);
    }
  }
  return mesh;
}

LabelledTriangles triangles_of_mesh(const aiMesh* mesh)
{
  LabelledTriangles triangles;
  Welder(triangles).add(mesh, 0, false);
  return triangles;
}

// Vertex indices serve as corner numbers, so the mesh must hold no removed vertices, and its faces
// must be triangles. `piece` goes by the order of mesh.faces().
LabelledTriangles triangles_of_surface(const Mesh& mesh, const std::vector<std::size_t>& piece)
{
  LabelledTriangles triangles;
  for (Mesh::Vertex_index v : mesh.vertices()) {
    const Point3& p = mesh.point(v);
    triangles.corners.emplace_back(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z()));
  }
  for (Mesh::Face_index f : mesh.faces()) {
    std::array<unsigned int, 3> corners;
    int k = 0;
    for (Mesh::Vertex_index v : vertices_around_face(mesh.halfedge(f), mesh)) corners[k++] = v;
    triangles.triangles.push_back(corners);
  }
  triangles.piece = piece;
  triangles.cap.assign(piece.size(), false);
  return triangles;
}

std::vector<BorderChain> border_chains(const LabelledTriangles& mesh)
{
  BorderGraph graph = border_graph(mesh, edge_sides(mesh));
  std::vector<BorderChain> chains;
  for (unsigned int c = 0; c < mesh.corners.size(); ++c) {
    // Junctions come first: a walk begun in the middle of a chain would stop at the junction and
    // leave the rest as a second chain.
    while (graph.junction[c] && !graph.across[c].empty())
      chains.push_back(walk(mesh, graph, c, graph.across[c].front()));
  }
  // What is left are loops that meet no other border.
  for (unsigned int c = 0; c < mesh.corners.size(); ++c) {
    while (!graph.across[c].empty()) chains.push_back(walk(mesh, graph, c, graph.across[c].front()));
  }
  return chains;
}

PieceShapes piece_shapes(const LabelledTriangles& mesh)
{
  PieceShapes shapes;
  for (const BorderChain& chain : border_chains(mesh)) {
    // A closed chain repeats its first point: a loop round three vertices has four points and is
    // left out.
    if (chain.points.size() - (chain.closed ? 1 : 0) < 4) continue;
    shapes.along_edges += length(chain.points, 1);
    shapes.along_chords += length(chain.points, 6);
    ++shapes.chains;
  }
  const std::vector<EdgeSide> sides = edge_sides(mesh);
  shapes.pieces_in_patches = pieces_in_patches(mesh, sides);
  const Groups surfaces = patches(mesh, sides, false);
  shapes.surfaces = surfaces.count();
  return shapes;
}

}  // namespace Util
