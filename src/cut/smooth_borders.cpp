// Moving the faces along each border to the cheapest border nearby.

#include "cut/smooth_borders.h"

#include <algorithm>
#include <iterator>
#include <limits>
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

class Pieces {
 public:
  Pieces(const FaceGraph& graph, std::vector<std::size_t>& label) : _graph(graph), _label(label)
  {
    const std::size_t count = *std::max_element(label.begin(), label.end()) + 1;
    _faces.resize(count);
    _area.assign(count, 0);
    for (std::size_t f = 0; f < label.size(); ++f) {
      _faces[label[f]].push_back(f);
      _area[label[f]] += graph.area(f);
    }
    _crumb = CRUMB * graph.total_area() / static_cast<double>(count);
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

  // Tries the cheapest border near the old one; where that would spoil a piece, tries again with
  // the smaller piece, then the larger, only allowed to grow.
  void smooth(std::size_t p, std::size_t q)
  {
    const std::vector<std::size_t> band = band_along(p, q);
    if (band.empty()) return;  // smoothing an earlier border took p and q apart
    const std::size_t smaller = _area[p] <= _area[q] ? p : q;
    for (std::size_t holding : {NONE, smaller, p + q - smaller}) {
      if (try_border(p, q, band, holding)) return;
    }
  }

 private:
  // The faces of p and q within BAND_RINGS rings of their shared border, in face order.
  std::vector<std::size_t> band_along(std::size_t p, std::size_t q) const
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
      if (ring[band[k]] == BAND_RINGS) continue;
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
  // shape.
  bool try_border(std::size_t p, std::size_t q, const std::vector<std::size_t>& band, std::size_t holding)
  {
    const std::vector<int> side = min_cut(_graph, band, side_costs(band, p, holding), [this, p, q](std::size_t f) {
      return _label[f] == p ? 0 : _label[f] == q ? 1 : -1;
    });
    const std::size_t patches[2] = {_graph.patch_count(_faces[p], _label), _graph.patch_count(_faces[q], _label)};
    std::vector<std::size_t> both;
    std::merge(_faces[p].begin(), _faces[p].end(), _faces[q].begin(), _faces[q].end(), std::back_inserter(both));
    for (std::size_t k = 0; k < band.size(); ++k) _label[band[k]] = side[k] == 0 ? p : q;
    std::vector<std::size_t> faces[2];
    for (std::size_t f : both) faces[_label[f] == p ? 0 : 1].push_back(f);
    if (keeps_shape(p, faces[0], patches[0]) && keeps_shape(q, faces[1], patches[1])) {
      take(p, std::move(faces[0]));
      take(q, std::move(faces[1]));
      return true;
    }
    for (std::size_t f : both) _label[f] = std::binary_search(_faces[p].begin(), _faces[p].end(), f) ? p : q;
    return false;
  }

  std::vector<std::array<double, 2>> side_costs(const std::vector<std::size_t>& band, std::size_t p,
                                                std::size_t holding) const
  {
    const double per_area = STAY / _graph.face_scale();
    std::vector<std::array<double, 2>> cost;
    for (std::size_t f : band) {
      const double move = _label[f] == holding ? std::numeric_limits<double>::infinity() : per_area * _graph.area(f);
      cost.push_back(_label[f] == p ? std::array<double, 2>{0, move} : std::array<double, 2>{move, 0});
    }
    return cost;
  }

  // The piece would keep a face, not become a crumb unless it grows, and not fall into more
  // patches than it has.
  bool keeps_shape(std::size_t piece, const std::vector<std::size_t>& faces, std::size_t patches) const
  {
    if (faces.empty()) return false;
    const double area = _graph.area_of(faces);
    if (area < _crumb && area < _area[piece]) return false;
    return _graph.patch_count(faces, _label) <= patches;
  }

  void take(std::size_t piece, std::vector<std::size_t> faces)
  {
    _area[piece] = _graph.area_of(faces);
    _faces[piece] = std::move(faces);
  }

  const FaceGraph& _graph;
  std::vector<std::size_t>& _label;
  std::vector<std::vector<std::size_t>> _faces;  // per piece
  std::vector<double> _area;                     // per piece
  double _crumb = 0;
};

}  // namespace

void smooth_borders(const FaceGraph& graph, std::vector<std::size_t>& label)
{
  if (label.empty()) return;
  Pieces pieces(graph, label);
  for (const auto& [p, q] : pieces.neighbours()) pieces.smooth(p, q);
}

}  // namespace Cut
