#pragma once
// The borders between a surface's pieces: each piece's closed loops, where three pieces meet, and
// the networks the cut's borders form.

#include <cstddef>
#include <vector>

#include "cut/mesh.h"
#include "util/groups.h"

namespace Cut {

typedef Mesh::Halfedge_index Halfedge;
typedef Mesh::Vertex_index Vertex;

// The pieces of a surface, `label` per face, and the borders between them.
// A closed run of a piece's border: the piece's own halfedges along it, in order.
typedef std::vector<Halfedge> Loop;

class Border {
 public:
  Border(const Mesh& mesh, const std::vector<std::size_t>& label) : _mesh(mesh), _label(label) {}

  std::size_t piece(Halfedge h) const { return _label[_mesh.face(h)]; }

  // Another piece lies across h.
  bool cut(Halfedge h) const;

  // Every closed loop of every piece's border, the cut's and the surface's own alike.
  std::vector<Loop> loops() const;

  // Three pieces or more meet at v, or the border ends there.
  bool junction(Vertex v) const;

 private:
  // h belongs to a piece and bounds it: across it lies another piece, or nothing.
  bool bounds(Halfedge h) const;

  // The piece's border halfedge that follows h: round h's end through the piece's faces.
  Halfedge next(Halfedge h) const;

  const Mesh& _mesh;
  const std::vector<std::size_t>& _label;
};

// The cut's borders as networks: edges between pieces, joined where they share an end.
class Networks {
 public:
  Networks(const Mesh& mesh, const Border& border);

  std::size_t of(Vertex v) { return _groups.find(v); }

 private:
  Groups _groups;
};

}  // namespace Cut
