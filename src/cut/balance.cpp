// Merging and splitting segments until the count is right and none is a crumb.

#include "cut/balance.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include <CGAL/Orthogonal_incremental_neighbor_search.h>
#include <CGAL/Search_traits_3.h>
#include <CGAL/Search_traits_adapter.h>
#include <CGAL/property_map.h>
#include <boost/iterator/counting_iterator.hpp>

#include "cut/min_cut.h"

namespace Cut {

namespace {

// A split's border stays in the middle of the segment: a face nearer to one end than this share
// of the way to the other stays with that end, so that neither half is a sliver.
const double END_SHARE = 0.25;
// And so do the faces nearest to either end that make this share of the segment's area: a long
// thin limb, a tail, takes much of the way and little of the area, and a border round it would
// leave a small piece, with a short ring of a border.
const double END_AREA = 0.15;
// When the library's segments have to be merged or split anyway, a piece under this share of the
// mean is merged away too, as a crumb would be, and the largest split instead: a sliver or the tip
// of a thin limb is hard to hold, and its short border is all teeth.
const double SMALL = 0.2;
// How strongly a face wants the half of the nearer end, against the cost of the border: enough
// to bring the border to the middle where the surface is even, little enough to let it move a
// good way to a crease. In borders' cost per face area over the length between the two ends.
const double PULL_TO_NEARER_END = 100;

// Face centroids in a tree, for the nearest face of another segment where no edge is shared.
class NearestFaces {
 public:
  explicit NearestFaces(const std::vector<Point3>& centre)
      : _centre(centre),
        _tree(boost::counting_iterator<std::size_t>(0), boost::counting_iterator<std::size_t>(centre.size()),
              Tree::Splitter(), Traits(PointMap(centre.data())))
  {
  }

  // The first face nearest to `from` (by centroid) for which `other` holds, with its squared
  // distance; none when no face qualifies.
  template <class Other>
  std::pair<std::size_t, double> nearest(std::size_t from, Other other) const
  {
    Search search(_tree, _centre[from], 0.0, true, Search::Distance(PointMap(_centre.data())));
    for (auto it = search.begin(); it != search.end(); ++it) {
      if (other(it->first)) return {it->first, it->second};
    }
    return {NONE, std::numeric_limits<double>::infinity()};
  }

 private:
  typedef CGAL::Pointer_property_map<Point3>::const_type PointMap;
  typedef CGAL::Search_traits_adapter<std::size_t, PointMap, CGAL::Search_traits_3<Kernel>> Traits;
  typedef CGAL::Orthogonal_incremental_neighbor_search<Traits> Search;
  typedef Search::Tree Tree;

  const std::vector<Point3>& _centre;
  Tree _tree;
};

// Renumbers the labels 0, 1, 2 ... in order of first appearance.
void compact(std::vector<std::size_t>& label)
{
  std::unordered_map<std::size_t, std::size_t> renumber;
  for (std::size_t& l : label) l = renumber.emplace(l, renumber.size()).first->second;
}

// The face of `faces` with the largest finite distance; the first of equals.
std::size_t farthest(const std::vector<std::size_t>& faces, const std::vector<double>& distance)
{
  std::size_t best = faces.front();
  for (std::size_t f : faces) {
    if (std::isfinite(distance[f]) && distance[f] > distance[best]) best = f;
  }
  return best;
}

// The segments of the surface; segments are numbered as they come, and a merged one is left empty.
class Segments {
 public:
  Segments(const FaceGraph& graph, const std::vector<std::size_t>& label) : _graph(graph), _label(label)
  {
    const std::size_t count = label.empty() ? 0 : *std::max_element(label.begin(), label.end()) + 1;
    _faces.resize(count);
    _size.assign(count, 0);
    _border.resize(count);
    for (std::size_t f = 0; f < label.size(); ++f) {
      _faces[label[f]].push_back(f);
      _size[label[f]] += graph.area(f);
    }
    for (std::size_t s = 0; s < count; ++s) _alive += _faces[s].empty() ? 0 : 1;
    for (std::size_t f = 0; f < label.size(); ++f) {
      for (const FaceGraph::Link& link : graph.links(f)) {
        if (link.face != NONE && f < link.face) add_border(_label[f], _label[link.face]);
      }
    }
  }

  void balance(std::size_t target)
  {
    join_islands();
    target = std::min(target, _label.size());
    // Segments that already come in the right number stay as they are unless one is a crumb.
    const double least = (_alive == target ? CRUMB : SMALL) * _graph.total_area() / static_cast<double>(target);
    // Each merge of a small piece is paid for by a split. Splits are the same for the same pieces,
    // so a trade that leaves neither fewer small pieces nor a larger smallest one than before ends
    // the trading: the split made again what the merge took away. Small pieces of the same size,
    // as the library's specks of one face often are, are each a trade that gains. The bound on
    // rounds only backs that up.
    Smallest before{NONE, 0};
    for (std::size_t round = 0, rounds = 4 * (_faces.size() + target) + 16; round < rounds; ++round) {
      if (_alive > target) {
        merge_away(smallest());
      } else if (_alive < target) {
        if (!split_largest()) break;
      } else if (const Smallest now = small_pieces(least); now.count > 0 && now.gains_on(before)) {
        before = now;
        merge_away(smallest());
      } else {
        return;
      }
    }
    while (_alive > target) merge_away(smallest());
    while (_alive < target && split_largest()) {
    }
  }

  const std::vector<std::size_t>& labels() const { return _label; }

 private:
  // How many pieces are under a size, and the smallest piece's size.
  struct Smallest {
    std::size_t count;
    double size;
    bool gains_on(const Smallest& before) const { return count < before.count || size > before.size; }
  };

  Smallest small_pieces(double under) const
  {
    Smallest found{0, _size[smallest()]};
    for (std::size_t s = 0; s < _faces.size(); ++s) found.count += !_faces[s].empty() && _size[s] < under ? 1 : 0;
    return found;
  }

  // Ties go to the lower number, so the same mesh gives the same pieces.
  std::size_t smallest() const
  {
    std::size_t best = NONE;
    for (std::size_t s = 0; s < _faces.size(); ++s) {
      if (!_faces[s].empty() && (best == NONE || _size[s] < _size[best])) best = s;
    }
    return best;
  }

  bool split_largest()
  {
    std::size_t best = NONE;
    for (std::size_t s = 0; s < _faces.size(); ++s) {
      if (_faces[s].size() >= 2 && (best == NONE || _size[s] > _size[best])) best = s;
    }
    if (best == NONE) return false;
    split(best);
    return true;
  }

  void add_border(std::size_t a, std::size_t b, std::size_t edges = 1)
  {
    if (a == b) return;
    _border[a][b] += edges;
    _border[b][a] += edges;
  }

  // The neighbour sharing the most edges; for a shell of its own, the nearest other segment.
  std::size_t neighbour(std::size_t s)
  {
    if (!_border[s].empty()) {
      const auto widest = std::max_element(_border[s].begin(), _border[s].end(), [](const auto& a, const auto& b) {
        return std::tie(a.second, b.first) < std::tie(b.second, a.first);
      });
      return widest->first;
    }
    if (!_nearest) _nearest = std::make_unique<NearestFaces>(_graph.centres());
    std::pair<std::size_t, double> best{NONE, std::numeric_limits<double>::infinity()};
    const std::vector<std::size_t>& faces = _faces[s];
    const std::size_t samples = std::min<std::size_t>(faces.size(), 8);
    for (std::size_t k = 0; k < samples; ++k) {
      const auto found =
          _nearest->nearest(faces[k * faces.size() / samples], [this, s](std::size_t f) { return _label[f] != s; });
      if (found.second < best.second) best = found;
    }
    return best.first == NONE ? NONE : _label[best.first];
  }

  void merge_away(std::size_t s)
  {
    const std::size_t into = neighbour(s);
    if (into == NONE) return;
    for (const auto& [other, edges] : _border[s]) {
      _border[other].erase(s);
      if (other != into) add_border(into, other, edges);
    }
    _border[s].clear();
    move_faces(std::vector<std::size_t>(_faces[s]), s, into);
    --_alive;
  }

  // `faces` (sorted, all of segment `from`) go to segment `to`.
  void move_faces(const std::vector<std::size_t>& faces, std::size_t from, std::size_t to)
  {
    std::vector<std::size_t> kept, joined;
    std::set_difference(_faces[from].begin(), _faces[from].end(), faces.begin(), faces.end(), std::back_inserter(kept));
    std::merge(_faces[to].begin(), _faces[to].end(), faces.begin(), faces.end(), std::back_inserter(joined));
    _faces[from] = std::move(kept);
    _faces[to] = std::move(joined);
    for (std::size_t f : faces) {
      _label[f] = to;
      _size[from] -= _graph.area(f);
      _size[to] += _graph.area(f);
    }
    if (_faces[from].empty()) _size[from] = 0;
  }

  // The segment's patches, the one of the largest area first (the first of equals).
  std::vector<std::vector<std::size_t>> patches_largest_first(std::size_t s) const
  {
    std::vector<std::vector<std::size_t>> patches = _graph.patches(_faces[s], _label);
    const auto largest = std::max_element(patches.begin(), patches.end(), [this](const auto& a, const auto& b) {
      return _graph.area_of(a) < _graph.area_of(b);
    });
    std::iter_swap(patches.begin(), largest);
    return patches;
  }

  // Two faces far apart along the surface, and the distances from the first.
  struct Ends {
    std::size_t a, b;
    std::vector<double> from_a;
  };

  // The ends lie in the segment's largest patch: a speck of the segment standing apart must not
  // take an end and leave the other half with everything.
  Ends far_ends(std::size_t s) const
  {
    const std::vector<std::size_t> part = patches_largest_first(s).front();
    const auto inside = [this, s](std::size_t f) { return _label[f] == s; };
    const std::size_t a = farthest(part, _graph.distances(part.front(), inside));
    std::vector<double> from_a = _graph.distances(a, inside);
    std::size_t b = farthest(part, from_a);
    if (b == a) b = _faces[s].back() == a ? _faces[s].front() : _faces[s].back();
    return {a, b, std::move(from_a)};
  }

  // Where a face stands between two ends, from 0 at the first to 1 at the second, by its
  // distances to them.
  static double position(double to_a, double to_b) { return to_a + to_b > 0 ? to_a / (to_a + to_b) : 0.5; }

  // The positions (per face of segment s, in its order) up to which END_AREA of the segment's
  // area lies nearest to the first end, and from which it lies nearest to the second.
  std::pair<double, double> end_positions(std::size_t s, const std::vector<double>& at) const
  {
    std::vector<std::size_t> order(at.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&at](std::size_t x, std::size_t y) { return at[x] < at[y]; });
    const auto area = [&](std::size_t k) { return _graph.area(_faces[s][order[k]]); };
    const double share = END_AREA * _size[s];
    std::size_t first = 0, last = order.size() - 1;
    for (double below = 0; first < last && below + area(first) < share; ++first) below += area(first);
    for (double above = 0; last > first && above + area(last) < share; --last) above += area(last);
    return {at[order[first]], at[order[last]]};
  }

  double straight(std::size_t f, std::size_t g) const
  {
    return std::sqrt(CGAL::squared_distance(_graph.centre(f), _graph.centre(g)));
  }

  // Side 0 (with the first end) or 1 (with the second) for each face of segment s, along the
  // cheapest border.
  std::vector<int> halves(std::size_t s, const Ends& ends) const
  {
    const std::size_t a = ends.a, b = ends.b;
    const std::vector<double>& from_a = ends.from_a;
    const std::vector<double> from_b = _graph.distances(b, [this, s](std::size_t f) { return _label[f] == s; });
    const double span = std::isfinite(from_a[b]) ? from_a[b] : straight(a, b);
    const double pull = span > 0 ? PULL_TO_NEARER_END / span : 0;
    std::vector<double> at(_faces[s].size());
    for (std::size_t k = 0; k < _faces[s].size(); ++k) {
      const std::size_t f = _faces[s][k];
      // A face in another patch of the segment is placed by straight distances.
      const bool reached = std::isfinite(from_a[f]) && std::isfinite(from_b[f]);
      at[k] = reached ? position(from_a[f], from_b[f]) : position(straight(f, a), straight(f, b));
    }
    const std::pair<double, double> by_area = end_positions(s, at);
    const double first_end_up_to = std::max(END_SHARE, by_area.first);
    const double second_end_from = std::max(first_end_up_to, std::min(1 - END_SHARE, by_area.second));
    // Faces near either end keep to that end's side; only the middle goes to the flow.
    std::vector<int> side(_faces[s].size()), fixed(_graph.size(), -1);
    std::vector<std::size_t> middle, middle_at;
    std::vector<std::array<double, 2>> side_cost;
    for (std::size_t k = 0; k < _faces[s].size(); ++k) {
      const std::size_t f = _faces[s][k];
      const double t = at[k];
      if (f == a || t < first_end_up_to) {
        side[k] = fixed[f] = 0;
      } else if (f == b || t > second_end_from) {
        side[k] = fixed[f] = 1;
      } else {
        middle.push_back(f);
        middle_at.push_back(k);
        side_cost.push_back({pull * _graph.area(f) * t, pull * _graph.area(f) * (1 - t)});
      }
    }
    const std::vector<int> cut = min_cut(_graph, middle, side_cost, [&fixed](std::size_t f) { return fixed[f]; });
    for (std::size_t i = 0; i < middle.size(); ++i) side[middle_at[i]] = cut[i];
    return side;
  }

  void split(std::size_t s)
  {
    const std::vector<int> side = halves(s, far_ends(s));
    std::vector<std::size_t> moved;
    for (std::size_t k = 0; k < side.size(); ++k) {
      if (side[k] == 1) moved.push_back(_faces[s][k]);
    }
    const std::size_t t = _faces.size();
    _faces.emplace_back();
    _size.push_back(0);
    _border.emplace_back();
    move_faces(moved, s, t);
    ++_alive;
    std::vector<std::size_t> changed{s, t};
    for (std::size_t half : {s, t}) {
      for (std::size_t receiver : absorb_islands(half)) changed.push_back(receiver);
    }
    recount_borders(changed);
  }

  // The segment sharing the most edges with `patch` (the lower number of equals); NONE when the
  // patch is a shell of its own.
  std::size_t around(const std::vector<std::size_t>& patch) const
  {
    std::map<std::size_t, std::size_t> edges;
    for (std::size_t f : patch) {
      for (const FaceGraph::Link& link : _graph.links(f)) {
        if (link.face != NONE && _label[link.face] != _label[f]) ++edges[_label[link.face]];
      }
    }
    const auto widest = std::max_element(edges.begin(), edges.end(), [](const auto& x, const auto& y) {
      return std::tie(x.second, y.first) < std::tie(y.second, x.first);
    });
    return widest == edges.end() ? NONE : widest->first;
  }

  // Every patch of s but the largest joins the segment around it; returns those that took one.
  // Every patch of a segment but its largest joins the segment around it: on a surface whose
  // faces all connect, a piece is one patch, wherever its faces came from.
  void join_islands()
  {
    std::vector<std::size_t> changed;
    for (std::size_t s = 0; s < _faces.size(); ++s) {
      if (_faces[s].empty()) continue;
      const std::vector<std::size_t> receivers = absorb_islands(s);
      if (!receivers.empty()) changed.push_back(s);
      changed.insert(changed.end(), receivers.begin(), receivers.end());
    }
    recount_borders(changed);
  }

  std::vector<std::size_t> absorb_islands(std::size_t s)
  {
    std::vector<std::size_t> receivers;
    const std::vector<std::vector<std::size_t>> patches = patches_largest_first(s);
    for (auto patch = std::next(patches.begin()); patch != patches.end(); ++patch) {
      const std::size_t into = around(*patch);
      if (into == NONE) continue;
      move_faces(*patch, s, into);
      receivers.push_back(into);
    }
    return receivers;
  }

  void recount_borders(std::vector<std::size_t> changed)
  {
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    const auto is_changed = [&changed](std::size_t s) { return std::binary_search(changed.begin(), changed.end(), s); };
    for (std::size_t s : changed) {
      for (const auto& entry : _border[s]) _border[entry.first].erase(s);
      _border[s].clear();
    }
    for (std::size_t s : changed) {
      for (std::size_t f : _faces[s]) {
        for (const FaceGraph::Link& link : _graph.links(f)) {
          if (link.face == NONE) continue;
          const std::size_t other = _label[link.face];
          // An edge between two changed segments is met from both sides: count it from one.
          if (other == s || (is_changed(other) && other < s)) continue;
          add_border(s, other);
        }
      }
    }
  }

  const FaceGraph& _graph;
  std::vector<std::size_t> _label;                                    // per face
  std::vector<std::vector<std::size_t>> _faces;                       // per segment, in face order
  std::vector<double> _size;                                          // per segment: its area
  std::vector<std::unordered_map<std::size_t, std::size_t>> _border;  // per segment: edges shared
  std::size_t _alive = 0;
  std::unique_ptr<NearestFaces> _nearest;
};

}  // namespace

std::vector<std::size_t> balance(const FaceGraph& graph, std::vector<std::size_t> label, std::size_t target)
{
  compact(label);
  Segments segments(graph, label);
  segments.balance(target);
  label = segments.labels();
  compact(label);
  return label;
}

}  // namespace Cut
