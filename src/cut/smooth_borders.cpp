// Moving the faces along each border to the cheapest border nearby.

#include "cut/smooth_borders.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <set>

#include "cut/balance.h"
#include "cut/min_cut.h"

namespace Cut {

namespace {

// How far from a border its faces may move, in rings of faces: deep enough to take off the teeth
// that merging small segments leaves, shallow enough to keep the border where it was put.
const int BAND_RINGS = 6;
// What a face costs to change sides, per area over the size of the mesh's faces: a border moves
// only where it gets shorter or finds a crease, not to an equally cheap place nearby.
const double STAY = 0.5;
// How far from a border its faces may move to lay it flatter, in rings of faces.
const int FLAT_BAND_RINGS = 12;
// A border along an edge this far off the plane of the border it replaces, over that border's
// spread about its middle, costs twice what it costs on the plane.
const double FLAT_SCALE = 0.25;
// A border whose edges span less area than this, over their spread squared, runs along a line:
// it lies in many planes, none of them the one to lay it flat in.
const double FLAT_LEAST_AREA = 0.1;
// A border whose edges lie off its plane by less than this, over their spread, is flat enough:
// its cut face folds little, and laying it flatter would cost a pass for nothing.
const double FLAT_ENOUGH = 0.1;

// An edge between two pieces: its corners, in the order the first piece's face runs round them.
typedef std::pair<Point3, Point3> BorderEdge;

// The plane a border lies nearest: through the middle of its edges, weighted by their length,
// across their vector area about that middle. For a loop that is the plane its shadow is largest
// on, however deep it waves; a chain is taken as closed through the middle.
struct BorderPlane {
  Point3 origin;
  Vector3 normal;
  double spread;  // the root mean square distance of the edges' middles from the origin

  double height(const Point3& p) const { return (p - origin) * normal; }
  // The edges' middles' root mean square distance from the plane, over the spread.
  double unevenness(const std::vector<BorderEdge>& edges) const
  {
    double sum = 0;
    for (const auto& [a, b] : edges) sum += std::pow(height(CGAL::midpoint(a, b)), 2);
    return std::sqrt(sum / static_cast<double>(edges.size())) / spread;
  }
};

std::optional<BorderPlane> plane_of(const std::vector<BorderEdge>& edges)
{
  Vector3 sum(0, 0, 0);
  double length = 0;
  for (const auto& [a, b] : edges) {
    const double l = std::sqrt((b - a).squared_length());
    sum = sum + (CGAL::midpoint(a, b) - CGAL::ORIGIN) * l;
    length += l;
  }
  if (!(length > 0)) return std::nullopt;
  const Point3 middle = CGAL::ORIGIN + sum / length;
  Vector3 area(0, 0, 0);
  double spread = 0;
  for (const auto& [a, b] : edges) {
    area = area + CGAL::cross_product(a - middle, b - middle) / 2;
    spread += CGAL::squared_distance(CGAL::midpoint(a, b), middle);
  }
  spread = std::sqrt(spread / static_cast<double>(edges.size()));
  const double size = std::sqrt(area.squared_length());
  if (!(size > FLAT_LEAST_AREA * spread * spread)) return std::nullopt;
  return BorderPlane{middle, area / size, spread};
}

class Pieces {
 public:
  Pieces(const Mesh& mesh, const FaceGraph& graph, std::vector<std::size_t>& label)
      : _mesh(mesh), _graph(graph), _label(label)
  {
    const std::size_t count = *std::max_element(label.begin(), label.end()) + 1;
    _faces.resize(count);
    _area.assign(count, 0);
    for (std::size_t f = 0; f < label.size(); ++f) {
      _faces[label[f]].push_back(f);
      _area[label[f]] += graph.area(f);
    }
    _crumb = CRUMB * graph.total_area() / static_cast<double>(count);
    _face_scale = graph.face_scale();
    for (const std::vector<std::size_t>& faces : _faces) _patches.push_back(graph.patch_count(faces, label));
  }

  // Every pair of pieces that share an edge, in order.
  std::set<std::pair<std::size_t, std::size_t>> neighbours() const
  {
    std::set<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t f = 0; f < _label.size(); ++f) {
      for (const FaceGraph::Link& link : _graph.links(f)) {
        if (link.face != NONE && _label[f] < _label[link.face]) pairs.insert({_label[f], _label[link.face]});
      }
    }
    return pairs;
  }

  // Lays the border between p and q flatter, where it is far from flat: the cheapest border in a
  // wider band when a border costs more the farther it runs off the plane the old one lies
  // nearest, taken where it costs no more than the old one by the graph's own costs. That keeps
  // a border in a concave crease, as where a machined part's faces meet, where it is: out of the
  // crease it costs more.
  void flatten(std::size_t p, std::size_t q)
  {
    const std::vector<BorderEdge> edges = border_edges(p, q);
    const std::optional<BorderPlane> plane = plane_of(edges);
    if (!plane || plane->unevenness(edges) < FLAT_ENOUGH) return;
    const double scale = FLAT_SCALE * plane->spread;
    const EdgeCost off_plane = [this, &plane, scale](std::size_t f, const FaceGraph::Link& link) {
      const double off = plane->height(CGAL::midpoint(_graph.centre(f), _graph.centre(link.face))) / scale;
      return link.cost * (1 + off * off);
    };
    const std::vector<std::size_t> band = band_within(band_along(p, q, FLAT_BAND_RINGS), *plane, edges);
    const double cost = border_cost(p, q, band);
    const auto no_dearer = [this, p, q, &band, cost] { return border_cost(p, q, band) <= cost; };
    try_holding_each(p, q, band, off_plane, no_dearer);
  }

  // The band's faces no farther off the plane than the border's edges, and a little: a border
  // farther off would cost more all along, and leaving them out spares the flow their part.
  std::vector<std::size_t> band_within(std::vector<std::size_t> band, const BorderPlane& plane,
                                       const std::vector<BorderEdge>& edges) const
  {
    double highest = 0;
    for (const auto& [a, b] : edges) highest = std::max(highest, std::abs(plane.height(CGAL::midpoint(a, b))));
    const double reach = highest + 2 * _face_scale;
    band.erase(std::remove_if(band.begin(), band.end(),
                              [&](std::size_t f) { return std::abs(plane.height(_graph.centre(f))) > reach; }),
               band.end());
    return band;
  }

  // What the border between p and q costs by the graph's own costs, where it runs through the
  // band (in face order) or along its edge.
  double border_cost(std::size_t p, std::size_t q, const std::vector<std::size_t>& band) const
  {
    double cost = 0;
    for (std::size_t f : band) {
      for (const FaceGraph::Link& link : _graph.links(f)) {
        if (link.face == NONE) continue;
        const bool once = _label[f] == p || !std::binary_search(band.begin(), band.end(), link.face);
        const bool across = (_label[f] == p && _label[link.face] == q) || (_label[f] == q && _label[link.face] == p);
        if (once && across) cost += link.cost;
      }
    }
    return cost;
  }

  // Tries the cheapest border near the old one; where that would spoil a piece, tries again with
  // the smaller piece, then the larger, only allowed to grow.
  void smooth(std::size_t p, std::size_t q)
  {
    const std::vector<std::size_t> band = band_along(p, q, BAND_RINGS);
    if (band.empty()) return;  // smoothing an earlier border took p and q apart
    try_holding_each(p, q, band);
  }

 private:
  // The cheapest border in the band, by `edge_cost` where given, where it keeps both pieces' shape
  // (and `better` holds of it, where given); where it does not, tried again with the smaller piece
  // held where it is, then the larger, each then only allowed to grow.
  void try_holding_each(std::size_t p, std::size_t q, const std::vector<std::size_t>& band,
                        const EdgeCost& edge_cost = nullptr, const std::function<bool()>& better = nullptr)
  {
    const std::size_t smaller = _area[p] <= _area[q] ? p : q;
    for (std::size_t holding : {NONE, smaller, p + q - smaller}) {
      if (try_border(p, q, band, holding, edge_cost, better)) return;
    }
  }

  // The edges between p and q, as p's faces run round them.
  std::vector<BorderEdge> border_edges(std::size_t p, std::size_t q) const
  {
    std::vector<BorderEdge> edges;
    for (std::size_t f : _faces[p]) {
      const Mesh::Face_index face(static_cast<Mesh::size_type>(f));
      for (Mesh::Halfedge_index h : CGAL::halfedges_around_face(_mesh.halfedge(face), _mesh)) {
        const Mesh::Face_index across = _mesh.face(_mesh.opposite(h));
        if (across != Mesh::null_face() && _label[across] == q) {
          edges.push_back({_mesh.point(_mesh.source(h)), _mesh.point(_mesh.target(h))});
        }
      }
    }
    return edges;
  }

  // The faces of p and q within `rings` rings of their shared border, in face order.
  std::vector<std::size_t> band_along(std::size_t p, std::size_t q, int rings) const
  {
    std::vector<int> ring(_label.size(), -1);
    std::vector<std::size_t> band;
    for (std::size_t f : _faces[p]) {
      for (const FaceGraph::Link& link : _graph.links(f)) {
        if (link.face == NONE || _label[link.face] != q) continue;
        for (std::size_t g : {f, link.face}) {
          if (ring[g] < 0) band.push_back(g);
          ring[g] = 0;
        }
      }
    }
    for (std::size_t k = 0; k < band.size(); ++k) {
      if (ring[band[k]] == rings) continue;
      for (const FaceGraph::Link& link : _graph.links(band[k])) {
        if (link.face == NONE || ring[link.face] >= 0) continue;
        if (_label[link.face] != p && _label[link.face] != q) continue;
        ring[link.face] = ring[band[k]] + 1;
        band.push_back(link.face);
      }
    }
    std::sort(band.begin(), band.end());
    return band;
  }

  // Moves the border between p and q within the band to its cheapest place, the faces of
  // `holding` (or none) staying where they are; keeps the move only if both pieces keep their
  // shape and, where `better` is given, it holds of the band's new labels. A border already at its
  // cheapest place stays as it is.
  bool try_border(std::size_t p, std::size_t q, const std::vector<std::size_t>& band, std::size_t holding,
                  const EdgeCost& edge_cost = nullptr, const std::function<bool()>& better = nullptr)
  {
    const std::vector<int> side = min_cut(
        _graph, band, side_costs(band, p, holding),
        [this, p, q](std::size_t f) { return _label[f] == p   ? 0
                                             : _label[f] == q ? 1
                                                              : -1; }, edge_cost);
    const std::vector<std::size_t> was = labels_of(band);
    bool moves = false;
    for (std::size_t k = 0; k < band.size(); ++k) {
      _label[band[k]] = side[k] == 0 ? p : q;
      moves = moves || _label[band[k]] != was[k];
    }
    if (!moves) return true;
    if (!better || better()) {
      std::vector<std::size_t> both;
      std::merge(_faces[p].begin(), _faces[p].end(), _faces[q].begin(), _faces[q].end(), std::back_inserter(both));
      std::vector<std::size_t> faces[2];
      for (std::size_t f : both) faces[_label[f] == p ? 0 : 1].push_back(f);
      const std::optional<std::size_t> patches_of_p = patches_kept(p, faces[0], band);
      const std::optional<std::size_t> patches_of_q = patches_of_p ? patches_kept(q, faces[1], band) : std::nullopt;
      if (patches_of_p && patches_of_q) {
        take(p, std::move(faces[0]), *patches_of_p);
        take(q, std::move(faces[1]), *patches_of_q);
        return true;
      }
    }
    for (std::size_t k = 0; k < band.size(); ++k) _label[band[k]] = was[k];
    return false;
  }

  std::vector<std::size_t> labels_of(const std::vector<std::size_t>& faces) const
  {
    std::vector<std::size_t> labels;
    for (std::size_t f : faces) labels.push_back(_label[f]);
    return labels;
  }

  std::vector<std::array<double, 2>> side_costs(const std::vector<std::size_t>& band, std::size_t p,
                                                std::size_t holding) const
  {
    const double per_area = STAY / _face_scale;
    std::vector<std::array<double, 2>> cost;
    for (std::size_t f : band) {
      const double move = _label[f] == holding ? std::numeric_limits<double>::infinity() : per_area * _graph.area(f);
      cost.push_back(_label[f] == p ? std::array<double, 2>{0, move} : std::array<double, 2>{move, 0});
    }
    return cost;
  }

  // The piece's patches once it holds `faces`, where it would keep a face, not become a crumb
  // unless it grows, and not fall into more patches than it has; none otherwise.
  std::optional<std::size_t> patches_kept(std::size_t piece, const std::vector<std::size_t>& faces,
                                          const std::vector<std::size_t>& band) const
  {
    if (faces.empty()) return std::nullopt;
    const double area = _graph.area_of(faces);
    if (area < _crumb && area < _area[piece]) return std::nullopt;
    const bool whole = _patches[piece] == 1 && joined_near(piece, band);
    const std::size_t patches = whole ? 1 : _graph.patch_count(faces, _label);
    if (patches > _patches[piece]) return std::nullopt;
    return patches;
  }

  // The piece's faces in the band and those next to it are one patch among themselves, and some
  // are next to it. A piece of one patch is then one still, whatever faces of the band it gave or
  // took, found without walking the whole piece: every part of it outside the band reached the
  // band through its own faces, and so reaches those next to it. A piece with no face next to the
  // band may have been all outside it, and what it took would lie apart: it is walked whole.
  bool joined_near(std::size_t piece, const std::vector<std::size_t>& band) const
  {
    const auto in_band = [&band](std::size_t f) { return std::binary_search(band.begin(), band.end(), f); };
    std::vector<std::size_t> near;
    bool next_to_band = false;
    for (std::size_t f : band) {
      if (_label[f] == piece) near.push_back(f);
      for (const FaceGraph::Link& link : _graph.links(f)) {
        if (link.face == NONE || _label[link.face] != piece || in_band(link.face)) continue;
        near.push_back(link.face);
        next_to_band = true;
      }
    }
    if (!next_to_band) return false;
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    std::vector<bool> reached(near.size(), false);
    std::vector<std::size_t> next{0};
    reached[0] = true;
    std::size_t count = 1;
    while (!next.empty()) {
      const std::size_t k = next.back();
      next.pop_back();
      for (const FaceGraph::Link& link : _graph.links(near[k])) {
        if (link.face == NONE) continue;
        const auto found = std::lower_bound(near.begin(), near.end(), link.face);
        if (found == near.end() || *found != link.face) continue;
        const std::size_t j = static_cast<std::size_t>(found - near.begin());
        if (reached[j]) continue;
        reached[j] = true;
        ++count;
        next.push_back(j);
      }
    }
    return count == near.size();
  }

  void take(std::size_t piece, std::vector<std::size_t> faces, std::size_t patches)
  {
    _area[piece] = _graph.area_of(faces);
    _faces[piece] = std::move(faces);
    _patches[piece] = patches;
  }

  const Mesh& _mesh;
  const FaceGraph& _graph;
  std::vector<std::size_t>& _label;
  std::vector<std::vector<std::size_t>> _faces;  // per piece
  std::vector<double> _area;                     // per piece
  std::vector<std::size_t> _patches;             // per piece
  double _crumb = 0;
  double _face_scale = 0;
};

}  // namespace

void smooth_borders(const Mesh& mesh, const FaceGraph& graph, std::vector<std::size_t>& label)
{
  if (label.empty()) return;
  Pieces pieces(mesh, graph, label);
  for (const auto& [p, q] : pieces.neighbours()) pieces.smooth(p, q);
}

void flatten_borders(const Mesh& mesh, const FaceGraph& graph, std::vector<std::size_t>& label)
{
  if (label.empty()) return;
  Pieces pieces(mesh, graph, label);
  for (const auto& [p, q] : pieces.neighbours()) pieces.flatten(p, q);
}

}  // namespace Cut
