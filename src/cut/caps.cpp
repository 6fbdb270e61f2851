// Closing each piece along the loops of its border that the cut made.
//
// The cut's borders form networks on the surface: runs of edges between two pieces (chains) that
// meet at junctions, where three pieces or more meet. Inside the model, pieces that meet at two
// junctions meet along a seam between them: straight, where it stays inside; else through a point
// inside; else beneath the chain; else, where loops would be closed alone without it, along the
// shortest way inside through the points beneath the chains. Each chain is closed by one face
// between the chain and its seam, shared by the two pieces along it; a piece whose seams do not
// cancel out is closed further in by a fan from the network's inner point. The faces and cores of a
// network are then drawn together as one film; where its faces then cross, it is made again from
// other points inside, and the film that crosses least is taken; where pieces' cores cannot be
// fanned from that point, from the points they were fanned from instead, where more faces are then
// shared. A loop that cannot be closed so is closed on its own; two left open that bound one face
// with a hole in it, by a ring between them; what is still open, through its plane once more; a
// piece still open that is a thin wall, by a sheet within the wall beneath its surface. A face that
// still crosses the other faces of its piece, or itself, is spanned afresh across its border.

#include "cut/caps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "cut/borders.h"
#include "cut/cap_faces.h"
#include "cut/fair_faces.h"
#include "cut/plane_cover.h"
#include "cut/untangle.h"
#include "cut/wall_sheet.h"

namespace Cut {

namespace {

// A seam has points about as far apart as the border's, within these bounds.
const std::size_t MAX_SEAM_STEPS = 64;
// Rounds of smoothing a seam beneath a chain: enough to take out the jumps between neighbouring
// points, while the seam still follows the chain.
const int SEAM_SMOOTHING_ROUNDS = 100;
// Fewer crossings bought with faces bent out of their plane, as a point off to one side bends them,
// are a poor trade: caps from another inner point are taken only where their faces fold at most
// this much more, which lets through the slight bending that any other point brings.
const double MOST_FURTHER_FOLDING = 1.05;
// A way inside between two junctions steps from each point to those of this many of its nearest
// that it sees, and from those that see it among theirs.
const std::size_t NEAREST_STEPS = 12;
// Where cores could not be fanned from a network's inner point, up to this many of the points they
// were fanned from are tried in its place, in the order of their pieces: one core's point often
// leaves others out.
const std::size_t STRAY_HUBS_TRIED = 3;

// Per pair of pieces, lower first, the area and the vector area of the cap triangles they share.
typedef std::map<std::pair<std::size_t, std::size_t>, std::pair<double, Vector3>> SharedFaces;

// The triangle added to the face the two pieces share.
void add_shared(SharedFaces& faces, std::pair<std::size_t, std::size_t> pieces, const CapTriangle& t)
{
  const Vector3 normal = CGAL::cross_product(t[1] - t[0], t[2] - t[0]) / 2;
  auto& [area, sum] = faces.try_emplace(pieces, 0.0, Vector3(0, 0, 0)).first->second;
  area += std::sqrt(normal.squared_length());
  sum = sum + normal;
}

// Every edge of the loop is one the cut made, none of the surface's own border.
bool made_by_cut(const Border& border, const Loop& loop)
{
  return std::all_of(loop.begin(), loop.end(), [&](Halfedge h) { return border.cut(h); });
}

// A run of one loop between two junctions (or the whole loop, when it meets none): the halfedges
// of the piece along it, in the loop's order.
struct Chain {
  std::size_t loop;
  std::vector<Halfedge> edges;
  Vertex from, to;  // its junctions
  std::size_t key;  // its lowest edge: the same from both sides
};

// The loops of the pieces that one network of the cut's borders bounds, closed together.
class Network {
 public:
  Network(const Mesh& mesh, const Border& border, const Inside& inside, const std::vector<Loop>& loops)
      : _mesh(mesh), _border(border), _inside(inside), _loops(loops)
  {
    double total = 0;
    std::size_t edges = 0;
    std::vector<std::vector<Point3>> polygons;
    for (const Loop& loop : loops) {
      for (Halfedge h : loop) total += length(point_from(h), point_to(h));
      edges += loop.size();
      polygons.push_back(cap_polygon(mesh, loop));
    }
    _step = total / static_cast<double>(std::max<std::size_t>(edges, 1));
    for (const std::vector<Point3>& polygon : polygons) _on_border.insert(polygon.begin(), polygon.end());
    _hub = inside.near(weighted_centre(polygons));
  }

  // Per loop, its cap, from the network's inner point; where the caps drawn from it cross one
  // another, from other points inside too, taking the caps that cross least once drawn, where they
  // close no more loops alone and fold little more. Which point lets the faces settle apart shows
  // only once they are drawn: the faces around the cores move the cores too. Where pieces' cores
  // could not be fanned from the network's point, from the points they were fanned from, where all
  // the cores share more faces from there. Where loops are still closed alone, seams along ways inside
  // are tried last.
  std::vector<Cap> close() const
  {
    Outcome outcome;
    std::vector<Cap> best = closed_from_hub(outcome);
    bool way_found = _way_found;
    std::optional<double> fold;  // of the caps first made, weighed once another point is tried
    std::optional<Point3> taken = _hub;
    std::vector<std::optional<Point3>> tried{_hub};
    for (const FurtherHub& next : further_hubs(outcome, tried)) {
      if (next.for_crossing ? outcome.crossing == 0 : outcome.stray == 0) continue;
      const std::optional<Point3> hub = next.point();
      if (!hub || std::find(tried.begin(), tried.end(), hub) != tried.end()) continue;
      tried.push_back(hub);
      _hub = hub;
      const std::size_t unshared_now = next.for_crossing ? 0 : unshared(best);
      if (!next.for_crossing && !shares_more_undrawn(outcome, unshared_now)) continue;
      if (!fold) fold = folding(best);
      Outcome here;
      std::vector<Cap> caps = closed_from_hub(here);
      const bool better =
          next.for_crossing ? here.crosses_less(outcome) : here.shares_more(outcome, unshared(caps), unshared_now);
      if (here.alone > outcome.alone || !better || folding(caps) > *fold * MOST_FURTHER_FOLDING) continue;
      best = std::move(caps);
      outcome = here;
      taken = hub;
      way_found = _way_found;
    }
    _hub = taken;
    _crossing = outcome.meeting > 0;
    if (outcome.alone == 0 || !way_found) return best;
    return along_ways_inside(std::move(best), outcome.alone);
  }

  // Whether the caps last closed cross one another, or meet beyond a corner they share.
  bool crossing() const { return _crossing; }

 private:
  // How the network's caps from one inner point came out.
  struct Outcome {
    std::size_t alone = 0;           // loops closed alone
    std::size_t open = 0;            // loops left open
    std::size_t stray = 0;           // cores fanned from a point of their own, which their neighbours' do not share
    std::vector<Point3> stray_hubs;  // the points of those fanned from a point of their own
    std::size_t crossing = 0;        // caps that cross
    std::size_t meeting = 0;         // caps that cross, or meet beyond a corner they share

    bool crosses_less(const Outcome& other) const { return crossing < other.crossing; }
    // No more loops closed alone or left open, and no more cores stray: all of which shows before
    // the caps are drawn.
    bool strays_no_more(const Outcome& other) const
    {
      return alone <= other.alone && open <= other.open && stray <= other.stray;
    }
    // No more caps cross than `other`, no more cores stray, and fewer triangles are unshared.
    bool shares_more(const Outcome& other, std::size_t unshared, std::size_t unshared_other) const
    {
      return crossing <= other.crossing && strays_no_more(other) && unshared < unshared_other;
    }
  };

  // Per triangle of the caps, turned to start at its least corner, the piece that holds it.
  typedef std::map<CapTriangle, std::size_t> Held;
  Held held_by_piece(const std::vector<Cap>& caps) const
  {
    Held held;
    for (std::size_t l = 0; l < caps.size(); ++l) {
      for (const CapTriangle& t : caps[l]) held.emplace(least_first(t), _border.piece(_loops[l].front()));
    }
    return held;
  }

  // The triangle held the other way round, if it is.
  static Held::const_iterator twin_in(const Held& held, const CapTriangle& t)
  {
    return held.find(least_first(CapTriangle{t[0], t[2], t[1]}));
  }

  // How many triangles of the caps no other piece holds the other way round: where the pieces on
  // either side of a face are closed by faces of their own, they overlap or leave a gap.
  std::size_t unshared(const std::vector<Cap>& caps) const
  {
    const Held held = held_by_piece(caps);
    return static_cast<std::size_t>(std::count_if(held.begin(), held.end(), [&held](const auto& triangle) {
      const auto& [t, piece] = triangle;
      const auto other = twin_in(held, t);
      return other == held.end() || other->second == piece;
    }));
  }

  // How far the faces between the network's pieces fold: per pair of pieces, the triangles one
  // holds and the other holds reversed, their area over the length of their vector area, weighted
  // by area over the pairs. A face folded back onto itself counts far more than one merely bent.
  double folding(const std::vector<Cap>& caps) const
  {
    const Held held = held_by_piece(caps);
    SharedFaces faces;
    for (const auto& [t, piece] : held) {
      const auto other = twin_in(held, t);
      if (other != held.end() && other->second > piece) add_shared(faces, {piece, other->second}, t);
    }
    double area = 0, weighted = 0;
    for (const auto& [pair, face] : faces) {
      if (!(face.first > 0)) continue;
      const double flat = std::sqrt(face.second.squared_length());
      area += face.first;
      // A face whose triangles cancel out entirely folds a millionfold, not infinitely: the caps
      // are still weighed against others.
      weighted += face.first * face.first / std::max(flat, face.first * 1e-6);
    }
    return area > 0 ? weighted / area : 1;
  }

  // Another point inside that the network's cores may share: tried while caps cross and taken
  // where fewer do, or tried while cores stray and taken where more triangles are shared.
  struct FurtherHub {
    std::function<std::optional<Point3>()> point;
    bool for_crossing;
  };

  // Near the middle of its junctions, and beneath the middle of its pieces' surface; and, in turn,
  // the first point not `tried` yet of those that the stray cores of the caps of `outcome` (the caps
  // taken so far) were fanned from, any of which may do for all of them.
  std::vector<FurtherHub> further_hubs(const Outcome& outcome, const std::vector<std::optional<Point3>>& tried) const
  {
    std::vector<FurtherHub> hubs{{[this] { return middle_of_junctions(); }, true},
                                 {[this] { return middle_of(pieces()); }, true}};
    const auto untried_stray_hub = [&outcome, &tried]() -> std::optional<Point3> {
      for (const Point3& p : outcome.stray_hubs) {
        if (std::find(tried.begin(), tried.end(), p) == tried.end()) return p;
      }
      return std::nullopt;
    };
    hubs.insert(hubs.end(), STRAY_HUBS_TRIED, {untried_stray_hub, false});
    return hubs;
  }

  // Inside near the mean of the network's junctions; none where it has none.
  std::optional<Point3> middle_of_junctions() const
  {
    std::set<Vertex> junctions;
    for (const Loop& loop : _loops) {
      for (Halfedge h : loop) {
        if (_border.junction(_mesh.source(h))) junctions.insert(_mesh.source(h));
      }
    }
    if (junctions.empty()) return std::nullopt;
    Vector3 sum(0, 0, 0);
    for (Vertex v : junctions) sum = sum + (_mesh.point(v) - CGAL::ORIGIN);
    return _inside.near(CGAL::ORIGIN + sum / static_cast<double>(junctions.size()));
  }

  // The pieces whose loops the network bounds.
  std::set<std::size_t> pieces() const
  {
    std::set<std::size_t> found;
    for (const Loop& loop : _loops) found.insert(_border.piece(loop.front()));
    return found;
  }

  // The caps made again from the network's inner point with seams along ways inside, where no other
  // seam between two junctions has faces: they let the network's faces bend round a step or a
  // hollow of the model, but the cores to such a seam may leave the solid where those to a straight
  // one would not, and the faces drawn together may fold. They are taken only where they close
  // fewer loops alone than the `caps` made without them, `alone` of them, leave no more triangles
  // unshared (a face that one piece takes and the piece across it, closed alone, does not), and
  // fold little more. A piece left open shows more than cut faces that cross inside it: they may
  // cross more. Which loops they close, and which faces they share, shows before they are drawn,
  // which costs most.
  std::vector<Cap> along_ways_inside(std::vector<Cap> caps, std::size_t alone) const
  {
    const std::size_t unshared_now = unshared(caps);
    const auto better = [&](const std::vector<Cap>& along, std::size_t alone_along) {
      return alone_along < alone && unshared(along) <= unshared_now;
    };
    _ways_inside = true;
    std::size_t alone_along;
    const std::vector<Cap> undrawn = closed_undrawn(alone_along);
    const bool worth_drawing = better(undrawn, alone_along);
    std::vector<Cap> along;
    Outcome outcome;
    if (worth_drawing) along = closed_from_hub(outcome);
    _ways_inside = false;
    if (!worth_drawing || !better(along, outcome.alone) || folding(along) > folding(caps) * MOST_FURTHER_FOLDING) {
      return caps;
    }
    _crossing = outcome.meeting > 0;
    return along;
  }

  // Per loop, its cap, as `closed_loops` makes it, but with the faces not drawn together, which
  // costs most: which loops are closed, and which faces shared, shows before.
  std::vector<Cap> closed_undrawn(std::size_t& alone) const
  {
    _drawing = false;
    _loose_faces = true;
    std::vector<Cap> caps = closed_loops(alone);
    _drawing = true;
    return caps;
  }

  // Whether the caps from the network's inner point, looked at undrawn, stray no more than those
  // of `now` and leave fewer triangles unshared than `unshared_now`.
  bool shares_more_undrawn(const Outcome& now, std::size_t unshared_now) const
  {
    Outcome undrawn;
    const std::vector<Cap> caps = closed_undrawn(undrawn.alone);
    weigh_sharing(caps, undrawn);
    return undrawn.strays_no_more(now) && unshared(caps) < unshared_now;
  }

  // Per loop, its cap from the network's inner point: by chains and seams, or each loop alone. A
  // cover through a plane or a film across a polygon closes what nothing else does, but it knows
  // nothing of the faces around it: where the network's caps with such faces cross one another more
  // than those made without them, the latter are taken, unless they close more loops alone, whose
  // caps their neighbours do not share.
  std::vector<Cap> closed_from_hub(Outcome& outcome) const
  {
    _way_found = false;
    _loose_faces = true;
    _loose_taken = false;
    std::vector<Cap> caps = weighed(outcome);
    if (!_loose_taken || outcome.crossing == 0) return caps;
    _loose_faces = false;
    Outcome without_loose;
    std::vector<Cap> without = weighed(without_loose);
    if (without_loose.alone > outcome.alone || without_loose.crossing >= outcome.crossing) return caps;
    outcome = without_loose;
    return without;
  }

  // Per loop, its cap, and how they came out.
  std::vector<Cap> weighed(Outcome& outcome) const
  {
    std::vector<Cap> caps = closed_loops(outcome.alone);
    weigh_sharing(caps, outcome);
    const Crossings crossings = crossings_among(caps);
    outcome.crossing = crossings.crossing;
    outcome.meeting = crossings.meeting;
    return caps;
  }

  // Of the caps just made, how many loops are left open and which cores stray.
  void weigh_sharing(const std::vector<Cap>& caps, Outcome& outcome) const
  {
    outcome.open =
        static_cast<std::size_t>(std::count_if(caps.begin(), caps.end(), [](const Cap& c) { return c.empty(); }));
    outcome.stray = _stray_cores;
    outcome.stray_hubs = _stray_hubs;
  }

  // Per loop, its cap; `alone` counts the loops closed on their own.
  std::vector<Cap> closed_loops(std::size_t& alone) const
  {
    std::vector<Cap> caps;
    std::size_t l = 0;
    alone = 0;
    for (std::optional<Cap>& cap : close_by_seams()) {
      alone += cap ? 0 : 1;
      if (cap) {
        caps.push_back(std::move(*cap));
      } else {
        caps.push_back(closed_alone(l));
      }
      ++l;
    }
    return caps;
  }

  // The loop closed on its own, as it was the first time: the same whatever the network's inner
  // point and whichever faces the network tries, and closing a loop that nothing else closes tries
  // the costliest faces.
  const Cap& closed_alone(std::size_t l) const
  {
    const auto known = _alone.find(l);
    if (known != _alone.end()) return known->second;
    return _alone.emplace(l, close_alone(_mesh, _loops[l], _inside)).first->second;
  }

  static Crossings crossings_among(const std::vector<Cap>& caps)
  {
    std::vector<const Cap*> each;
    for (const Cap& cap : caps) each.push_back(&cap);
    return crossings_of(each);
  }

  // The polygon covered through its plane, or else spanned by a film, where such faces are taken.
  std::optional<Cap> loose_face(const std::vector<Point3>& polygon) const
  {
    if (!_loose_faces) return std::nullopt;
    std::optional<Cap> cap = cover_or_film(polygon, _inside);
    _loose_taken = _loose_taken || cap;
    return cap;
  }

  // Per chain (by key), its face, as the piece of the loop that found it first runs.
  typedef std::map<std::size_t, std::pair<std::size_t, Cap>> Faces;
  // Per pair of junctions, lower first, the seam between them, from the lower.
  typedef std::map<std::pair<Vertex, Vertex>, std::vector<Point3>> Seams;

  Point3 point_from(Halfedge h) const { return _mesh.point(_mesh.source(h)); }
  Point3 point_to(Halfedge h) const { return _mesh.point(_mesh.target(h)); }

  // Every loop cut at its junctions, each starting at one when it has any.
  std::vector<Chain> chains() const
  {
    const auto at_junction = [this](Halfedge h) { return _border.junction(_mesh.source(h)); };
    std::vector<Chain> chains;
    for (std::size_t l = 0; l < _loops.size(); ++l) {
      const Loop& loop = _loops[l];
      const auto first = std::find_if(loop.begin(), loop.end(), at_junction);
      Loop turned(first, loop.end());
      turned.insert(turned.end(), loop.begin(), first);
      std::size_t begin = chains.size();
      for (Halfedge h : turned) {
        if (chains.size() == begin || at_junction(h)) chains.push_back({l, {}, _mesh.source(h), Vertex(), 0});
        chains.back().edges.push_back(h);
      }
      for (std::size_t c = begin; c < chains.size(); ++c) {
        Chain& chain = chains[c];
        chain.to = _mesh.target(chain.edges.back());
        chain.key = _mesh.number_of_edges();
        for (Halfedge h : chain.edges) chain.key = std::min<std::size_t>(chain.key, _mesh.edge(h));
      }
    }
    return chains;
  }

  // The line through the points, with points of its own between them about as far apart as the
  // border's; its corners are the points themselves.
  std::vector<Point3> stepped_line(const std::vector<Point3>& corners) const
  {
    std::vector<Point3> line{corners.front()};
    for (std::size_t c = 0; c + 1 < corners.size(); ++c) {
      const Point3 &p = corners[c], &q = corners[c + 1];
      // Two corners alike, as two points beneath a chain may be, are one.
      if (q == p) continue;
      const double steps = std::clamp(std::round(length(p, q) / _step), 1.0, static_cast<double>(MAX_SEAM_STEPS));
      for (int k = 1; k < static_cast<int>(steps); ++k) line.push_back(p + (q - p) * (k / steps));
      line.push_back(q);
    }
    return line;
  }

  // The straight seam between two junctions, from `a` to `b`.
  std::vector<Point3> straight_seam(Vertex a, Vertex b) const { return stepped_line({_mesh.point(a), _mesh.point(b)}); }

  // The seam between the chain's junctions, from its first to its last.
  static std::vector<Point3> seam_along(const Seams& seams, const Chain& chain)
  {
    if (chain.from < chain.to) return seams.at({chain.from, chain.to});
    std::vector<Point3> back = seams.at({chain.to, chain.from});
    std::reverse(back.begin(), back.end());
    return back;
  }

  // The chain's points as its piece's cap runs: back along it, from its last junction to its first.
  std::vector<Point3> back_along(const Chain& chain) const
  {
    std::vector<Point3> points;
    for (auto h = chain.edges.rbegin(); h != chain.edges.rend(); ++h) points.push_back(point_to(*h));
    if (chain.from != chain.to) points.push_back(_mesh.point(chain.from));
    return points;
  }

  // The face over a chain and a seam from its first junction to its last: back along the
  // chain, forth along the seam.
  std::optional<Cap> face_to_seam(const Chain& chain, const std::vector<Point3>& seam) const
  {
    std::vector<Point3> polygon = back_along(chain);
    const std::size_t on_chain = polygon.size();
    polygon.insert(polygon.end(), seam.begin() + 1, seam.end() - 1);
    // A chain of one edge whose seam is the edge itself has nothing between them.
    if (polygon.size() < 3) return Cap();
    const auto surface_point = [on_chain](std::size_t k) { return k < on_chain; };
    if (auto cap = fan(polygon, _inside.near(weighted_centre(polygon)), _inside, surface_point, true)) return cap;
    if (auto cap = cap_over_points(polygon, _inside)) return cap;
    return loose_face(polygon);
  }

  // The face over a chain whose ends are one junction: a loop of its own.
  std::optional<Cap> face_round(const Chain& chain) const
  {
    const std::vector<Point3> polygon = back_along(chain);
    const auto surface_point = [](std::size_t) { return true; };
    if (auto cap = fan(polygon, _inside.near(weighted_centre(polygon)), _inside, surface_point, true)) return cap;
    if (auto cap = cap_over_points(polygon, _inside)) return cap;
    if (auto cap = fan(polygon, _hub, _inside, surface_point, true)) return cap;
    return loose_face(polygon);
  }

  Vector3 normal_at(Vertex v) const
  {
    Vector3 sum(0, 0, 0);
    for (Mesh::Face_index f : faces_around_target(_mesh.halfedge(v), _mesh)) {
      if (f == Mesh::null_face()) continue;
      const Halfedge h = _mesh.halfedge(f);
      const Point3 &a = point_from(h), &b = point_to(h), &c = point_to(_mesh.next(h));
      sum = sum + CGAL::cross_product(b - a, c - a);
    }
    return sum;
  }

  // Seams beneath the chain, halfway through the model under each of its points, from its first
  // junction to its last: smoothed, then as found; each with the strip of faces between it and the
  // chain, running back along the chain and forth along the seam, where the strip stays inside.
  std::vector<std::pair<Cap, std::vector<Point3>>> strips_beneath(const Chain& chain) const
  {
    std::vector<std::pair<Cap, std::vector<Point3>>> strips;
    std::vector<Point3> along{_mesh.point(chain.from)}, beneath{_mesh.point(chain.from)};
    for (std::size_t k = 0; k + 1 < chain.edges.size(); ++k) {
      const Vertex v = _mesh.target(chain.edges[k]);
      const std::optional<Point3> inner = _inside.beneath(_mesh.point(v), normal_at(v));
      if (!inner) return strips;
      along.push_back(_mesh.point(v));
      beneath.push_back(*inner);
    }
    along.push_back(_mesh.point(chain.to));
    beneath.push_back(_mesh.point(chain.to));
    for (const std::vector<Point3>& seam : {smoothed(beneath), beneath}) {
      if (std::optional<Cap> strip = strip_between(along, seam)) strips.emplace_back(std::move(*strip), seam);
    }
    return strips;
  }

  // The line with each inner point drawn halfway towards the middle of its neighbours, its ends
  // fixed: the points halfway through a bumpy surface jump about with its normals, and a strip to
  // them would be crumpled. Halfway, or a zigzag would only flip from round to round.
  static std::vector<Point3> smoothed(std::vector<Point3> line)
  {
    for (int round = 0; round < SEAM_SMOOTHING_ROUNDS; ++round) {
      const std::vector<Point3> before = line;
      for (std::size_t k = 1; k + 1 < line.size(); ++k) {
        line[k] = CGAL::midpoint(before[k], CGAL::midpoint(before[k - 1], before[k + 1]));
      }
    }
    return line;
  }

  // The strip of faces between the chain's points `along` and the seam's beneath them, both from
  // the chain's first junction to its last; none where a seam point is not inside or a face would
  // cross the surface.
  std::optional<Cap> strip_between(const std::vector<Point3>& along, const std::vector<Point3>& seam) const
  {
    Cap strip;
    for (std::size_t k = 0; k + 1 < along.size(); ++k) {
      const bool first = k == 0, last = k + 2 == along.size();
      if (!first && !_inside.holds(seam[k])) return std::nullopt;
      if (!_inside.clear(seam[k], seam[k + 1], first, last)) return std::nullopt;
      if (!first) {
        if (!_inside.clear(along[k], seam[k], true, false)) return std::nullopt;
        if (!_inside.clear(along[k + 1], seam[k], true, false)) return std::nullopt;
        strip.push_back({along[k + 1], along[k], seam[k]});
      }
      if (!last) strip.push_back({along[k + 1], seam[k], seam[k + 1]});
    }
    if (!clear_of_surface(strip, _inside)) return std::nullopt;
    return strip;
  }

  // The junctions `a` and `b`, then the points halfway through the model beneath the chains' own:
  // where the model is bent or stepped between the junctions, a way inside from one to the other
  // runs through them.
  std::vector<Point3> points_beneath(const std::vector<const Chain*>& chains, Vertex a, Vertex b) const
  {
    std::vector<Point3> points{_mesh.point(a), _mesh.point(b)};
    for (const Chain* chain : chains) {
      for (std::size_t k = 0; k + 1 < chain->edges.size(); ++k) {
        const Vertex v = _mesh.target(chain->edges[k]);
        if (const std::optional<Point3> inner = _inside.beneath(_mesh.point(v), normal_at(v))) {
          points.push_back(*inner);
        }
      }
    }
    return points;
  }

  // Per point, its nearest others to which the segment stays inside, and how far each is.
  std::vector<std::vector<std::pair<std::size_t, double>>> steps_inside(const std::vector<Point3>& points) const
  {
    std::vector<std::vector<std::pair<std::size_t, double>>> steps(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::vector<std::pair<double, std::size_t>> by_distance;
      // From one junction straight to the other is the straight seam, which may run through space
      // outside without crossing the surface.
      for (std::size_t j = i < 2 ? 2 : 0; j < points.size(); ++j) {
        if (j != i) by_distance.push_back({length(points[i], points[j]), j});
      }
      const std::size_t nearest = std::min(by_distance.size(), NEAREST_STEPS);
      std::partial_sort(by_distance.begin(), by_distance.begin() + nearest, by_distance.end());
      for (std::size_t n = 0; n < nearest; ++n) {
        const auto [apart, j] = by_distance[n];
        if (_inside.clear(points[i], points[j], i < 2, j < 2)) {
          steps[i].push_back({j, apart});
          steps[j].push_back({i, apart});
        }
      }
    }
    return steps;
  }

  // The shortest way from the first point to the second over the steps; none where there is none.
  static std::optional<std::vector<Point3>> shortest_way(
      const std::vector<Point3>& points, const std::vector<std::vector<std::pair<std::size_t, double>>>& steps)
  {
    std::vector<double> distance(points.size(), std::numeric_limits<double>::infinity());
    std::vector<std::size_t> previous(points.size(), points.size());
    std::set<std::pair<double, std::size_t>> next{{0.0, 0}};
    distance[0] = 0;
    while (!next.empty()) {
      const auto [reached, i] = *next.begin();
      next.erase(next.begin());
      for (const auto& [j, step] : steps[i]) {
        // Written so that a step of no number is never taken.
        if (!(reached + step < distance[j])) continue;
        next.erase({distance[j], j});
        distance[j] = reached + step;
        previous[j] = i;
        next.insert({distance[j], j});
      }
    }
    if (previous[1] == points.size()) return std::nullopt;
    std::vector<Point3> way;
    for (std::size_t i = 1; i != 0; i = previous[i]) way.push_back(points[i]);
    way.push_back(points[0]);
    std::reverse(way.begin(), way.end());
    return way;
  }

  // A seam from junction `a` to junction `b` for where the straight one, a point inside and the
  // seams beneath the first chain give no faces, as across a step or round a bend or a hollow of
  // the model: the shortest way from one to the other through the points halfway through the model
  // beneath the chains between them; none where there is none.
  std::optional<std::vector<Point3>> seam_inside(const std::vector<const Chain*>& chains, Vertex a, Vertex b) const
  {
    const std::vector<Point3> points = points_beneath(chains, a, b);
    const std::optional<std::vector<Point3>> way = shortest_way(points, steps_inside(points));
    if (!way) return std::nullopt;
    return stepped_line(*way);
  }

  // The faces of the chains between two junctions over `seam`, running from the lower junction.
  std::optional<Faces> faces_to(const std::vector<const Chain*>& chains, const std::vector<Point3>& seam,
                                Vertex lower) const
  {
    Faces found;
    for (const Chain* chain : chains) {
      std::vector<Point3> along = seam;
      if (chain->from != lower) std::reverse(along.begin(), along.end());
      std::optional<Cap> face = face_to_seam(*chain, along);
      if (!face) return std::nullopt;
      found.emplace(chain->key, std::make_pair(chain->loop, std::move(*face)));
    }
    return found;
  }

  // Whether none of the faces crosses another or folds over itself.
  static bool apart(const Faces& found)
  {
    std::vector<const Cap*> each;
    for (const auto& [key, face] : found) each.push_back(&face.second);
    return !cross_each_other(each);
  }

  // The faces of the chains between two junctions and the seam they share: straight, where it and
  // every face over it stay inside; else through a point inside that every chain is fanned from,
  // their own centre's or the network's; else beneath the first chain, where the faces cross
  // neither each other nor themselves: a seam through the model under a long chain winds about,
  // and the faces to it are easily crumpled; else, where seams may run along ways inside, along
  // the shortest one, with the same care.
  bool faces_between(const std::vector<const Chain*>& chains, Faces& faces, Seams& seams) const
  {
    const auto ends = std::minmax(chains.front()->from, chains.front()->to);
    const std::vector<Point3> line = straight_seam(ends.first, ends.second);
    if (_inside.clear(line.front(), line.back(), true, true)) {
      if (std::optional<Faces> found = faces_to(chains, line, ends.first)) {
        faces.insert(found->begin(), found->end());
        seams[ends] = line;
        return true;
      }
    }
    std::vector<std::vector<Point3>> along;
    for (const Chain* chain : chains) along.push_back(back_along(*chain));
    const auto surface_point = [](std::size_t) { return true; };
    const std::function<std::optional<Point3>()> hubs[] = {[&] { return _inside.near(weighted_centre(along)); },
                                                           [this] { return _hub; }};
    for (const auto& next_hub : hubs) {
      const std::optional<Point3> hub = next_hub();
      if (!hub) continue;
      Faces found;
      for (const Chain* chain : chains) {
        std::vector<Point3> polygon = back_along(*chain);
        std::optional<Cap> face = fan(polygon, hub, _inside, surface_point, false);
        if (!face) {
          polygon.push_back(*hub);
          face = cap_over_points(polygon, _inside);
        }
        if (!face) break;
        found.emplace(chain->key, std::make_pair(chain->loop, std::move(*face)));
      }
      if (found.size() == chains.size()) {
        faces.insert(found.begin(), found.end());
        seams[ends] = {line.front(), *hub, line.back()};
        return true;
      }
    }
    const Chain& first = *chains.front();
    for (auto& [strip, beneath] : strips_beneath(first)) {
      std::vector<Point3> seam = beneath;
      if (first.from != ends.first) std::reverse(seam.begin(), seam.end());
      const std::vector<const Chain*> others(chains.begin() + 1, chains.end());
      std::optional<Faces> found = faces_to(others, seam, ends.first);
      if (found) found->emplace(first.key, std::make_pair(first.loop, std::move(strip)));
      if (found && apart(*found)) {
        faces.insert(found->begin(), found->end());
        seams[ends] = seam;
        return true;
      }
    }
    // Looked for when it is not taken too, to tell whether to make the caps again with it: faces
    // looked for and not taken leave no mark.
    const bool loose_taken = _loose_taken;
    const std::optional<std::vector<Point3>> seam = seam_inside(chains, ends.first, ends.second);
    std::optional<Faces> found;
    if (seam) found = faces_to(chains, *seam, ends.first);
    const bool way = found && apart(*found);
    _way_found = _way_found || way;
    if (!way || !_ways_inside) {
      _loose_taken = loose_taken;
      return false;
    }
    faces.insert(found->begin(), found->end());
    seams[ends] = *seam;
    return true;
  }

  // Per loop, its cap by chains and seams, or none where a face or its piece's core would leave
  // the model.
  std::vector<std::optional<Cap>> close_by_seams() const
  {
    _stray_cores = 0;
    _stray_hubs.clear();
    const std::vector<Chain> all = chains();
    // Each chain once, as the first loop along it runs, grouped by its junctions.
    std::map<std::pair<Vertex, Vertex>, std::vector<const Chain*>> between;
    std::set<std::size_t> keys;
    Faces faces;
    for (const Chain& chain : all) {
      if (!keys.insert(chain.key).second) continue;
      if (chain.from != chain.to) {
        between[std::minmax(chain.from, chain.to)].push_back(&chain);
      } else if (std::optional<Cap> face = face_round(chain)) {
        faces.emplace(chain.key, std::make_pair(chain.loop, std::move(*face)));
      }
    }
    Seams seams;
    for (const auto& [ends, chains] : between) faces_between(chains, faces, seams);
    std::vector<std::optional<Cap>> caps = with_faces(all, faces, _loops.size());
    std::map<std::size_t, std::optional<Cap>> cores = this->cores(all, seams, caps);
    if (!_drawing) {
      add_cores(all, cores, caps);
      return caps;
    }
    Cap fixed;
    for (const auto& [piece, core] : cores) {
      if (core) fixed.insert(fixed.end(), core->begin(), core->end());
    }
    std::vector<Cap*> each;
    for (auto& [key, face] : faces) each.push_back(&face.second);
    fair_apart(each, fixed, _inside);
    for (auto& [piece, core] : cores) {
      if (core) each.push_back(&*core);
    }
    const std::set<Point3> held = held_points(all, faces, cores, caps);
    const auto is_held = [&held](const Point3& p) { return held.count(p) > 0; };
    fair_together(each, is_held, _inside);
    caps = with_faces(all, faces, _loops.size());
    add_cores(all, cores, caps);
    return caps;
  }

  // The points that stay as they are while the faces are drawn together: those of the loops, on
  // the surface, and those of the faces along a loop that is closed on its own, whose cap the
  // faces of the pieces on its other side should keep meeting as they did.
  std::set<Point3> held_points(const std::vector<Chain>& all, const Faces& faces,
                               const std::map<std::size_t, std::optional<Cap>>& cores,
                               const std::vector<std::optional<Cap>>& caps) const
  {
    std::set<Point3> held = _on_border;
    for (const Chain& chain : all) {
      const auto core = cores.find(piece_of(chain));
      const bool alone = !caps[chain.loop] || (core != cores.end() && !core->second);
      const auto face = faces.find(chain.key);
      if (!alone || face == faces.end()) continue;
      for (const CapTriangle& t : face->second.second) held.insert(t.begin(), t.end());
    }
    return held;
  }

  // Per loop, the faces of its chains, as its piece runs them; none where a chain has no face.
  static std::vector<std::optional<Cap>> with_faces(const std::vector<Chain>& all, const Faces& faces,
                                                    std::size_t loops)
  {
    std::vector<std::optional<Cap>> caps(loops, Cap());
    for (const Chain& chain : all) {
      const auto found = faces.find(chain.key);
      std::optional<Cap>& cap = caps[chain.loop];
      if (found == faces.end()) {
        cap.reset();
      } else if (cap) {
        const auto& [finder, face] = found->second;
        const Cap turned = finder == chain.loop ? face : reversed(face);
        cap->insert(cap->end(), turned.begin(), turned.end());
      }
    }
    return caps;
  }

  // Per piece, the chains of its closed loops whose seams its core must close: a seam it runs
  // along both ways (the pieces of an orange meet at the same two junctions) needs nothing.
  std::map<std::size_t, std::vector<const Chain*>> open_seams(const std::vector<Chain>& all,
                                                              const std::vector<std::optional<Cap>>& caps) const
  {
    std::map<std::size_t, std::vector<const Chain*>> open;
    for (const Chain& chain : all) {
      if (chain.from == chain.to || !caps[chain.loop]) continue;
      std::vector<const Chain*>& chains = open[piece_of(chain)];
      const auto back = std::find_if(chains.begin(), chains.end(),
                                     [&chain](const Chain* c) { return c->from == chain.to && c->to == chain.from; });
      if (back != chains.end()) {
        chains.erase(back);
      } else {
        chains.push_back(&chain);
      }
    }
    return open;
  }

  std::size_t piece_of(const Chain& chain) const { return _border.piece(_loops[chain.loop].front()); }

  // Halfway through the model beneath the middle of the pieces' surface: under their face nearest
  // the centre of their area.
  std::optional<Point3> middle_of(const std::set<std::size_t>& pieces) const
  {
    Vector3 sum(0, 0, 0);
    double area = 0;
    std::vector<std::pair<Point3, Vector3>> faces;  // centroid and normal, its length twice the area
    for (Mesh::Face_index f : _mesh.faces()) {
      const Halfedge h = _mesh.halfedge(f);
      if (pieces.count(_border.piece(h)) == 0) continue;
      const Point3 &a = point_from(h), &b = point_to(h), &c = point_to(_mesh.next(h));
      const Vector3 normal = CGAL::cross_product(b - a, c - a);
      faces.push_back({CGAL::centroid(a, b, c), normal});
      const double weight = std::sqrt(normal.squared_length());
      sum = sum + (faces.back().first - CGAL::ORIGIN) * weight;
      area += weight;
    }
    if (faces.empty() || !(area > 0)) return std::nullopt;
    const Point3 centre = CGAL::ORIGIN + sum / area;
    const auto nearest = std::min_element(faces.begin(), faces.end(), [&centre](const auto& x, const auto& y) {
      return CGAL::squared_distance(x.first, centre) < CGAL::squared_distance(y.first, centre);
    });
    return _inside.beneath(nearest->first, nearest->second);
  }

  // The core of a piece, closed over its seams: from the network's inner point, which its
  // neighbours' cores share; or else from one of its own (the middle of its seams, or of the piece),
  // or over the seams' own points, through their plane or by a film across them, when the seams,
  // taken in turn, run round once.
  std::optional<Cap> core(std::size_t piece, const std::vector<std::vector<Point3>>& lines) const
  {
    std::vector<Point3> round;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
      round.insert(round.end(), line->begin(), line->end() - 1);
    // Each point is looked for only when those before it would not do.
    const std::function<std::optional<Point3>()> hubs[] = {[this] { return _hub; },
                                                           [&] { return _inside.near(weighted_centre(round)); },
                                                           [&] { return middle_of({piece}); }};
    for (const auto& next_hub : hubs) {
      const std::optional<Point3> hub = next_hub();
      Cap cap;
      for (const std::vector<Point3>& line : lines) {
        std::optional<Cap> part = fan(
            line, hub, _inside, [](std::size_t) { return true; }, false);
        if (!part) break;
        cap.insert(cap.end(), part->begin(), part->end());
        if (&line == &lines.back()) {
          if (&next_hub != &hubs[0]) {
            ++_stray_cores;
            _stray_hubs.push_back(*hub);
          }
          return cap;
        }
      }
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (lines[k].back() != lines[(k + lines.size() - 1) % lines.size()].front()) return std::nullopt;
    }
    std::optional<Cap> cap = cap_over_points(round, _inside);
    if (!cap) cap = loose_face(round);
    if (cap) ++_stray_cores;
    return cap;
  }

  // Along its seams, a piece still meets the pieces on their far side further in: its core, per
  // piece whose seams need one; none where it cannot be closed.
  std::map<std::size_t, std::optional<Cap>> cores(const std::vector<Chain>& all, const Seams& seams,
                                                  const std::vector<std::optional<Cap>>& caps) const
  {
    std::map<std::size_t, std::optional<Cap>> found;
    for (const auto& [piece, chains] : open_seams(all, caps)) {
      if (chains.empty()) continue;
      // The seams as the core runs them, each from the chain's last junction to its first.
      std::vector<std::vector<Point3>> lines;
      for (const Chain* chain : chains) {
        lines.push_back(seam_along(seams, *chain));
        std::reverse(lines.back().begin(), lines.back().end());
      }
      found.emplace(piece, core(piece, lines));
    }
    return found;
  }

  // Each core goes to its piece's first loop; a piece whose core could not be closed has its
  // loops closed alone.
  void add_cores(const std::vector<Chain>& all, const std::map<std::size_t, std::optional<Cap>>& cores,
                 std::vector<std::optional<Cap>>& caps) const
  {
    for (const auto& [piece, core] : cores) {
      for (const Chain& chain : all) {
        std::optional<Cap>& cap = caps[chain.loop];
        if (piece_of(chain) != piece || !cap) continue;
        if (!core) {
          cap.reset();
          continue;
        }
        cap->insert(cap->end(), core->begin(), core->end());
        break;
      }
    }
  }

  const Mesh& _mesh;
  const Border& _border;
  const Inside& _inside;
  const std::vector<Loop>& _loops;
  double _step = 0;                           // the mean length of the border's edges
  mutable std::optional<Point3> _hub;         // the inner point the cores share: near the border's centre, or one
                                              // tried in its place where the faces drawn to that one crossed or
                                              // a core could not be fanned from it
  std::set<Point3> _on_border;                // the points of its loops, where the cut faces meet the surface
  mutable bool _loose_faces = true;           // whether covers through a plane and films may close its loops
  mutable bool _loose_taken = false;          // whether one has
  mutable std::map<std::size_t, Cap> _alone;  // per loop closed on its own, its cap
  mutable bool _ways_inside = false;          // whether a seam may run along a way inside
  mutable bool _way_found = false;            // whether one would give faces
  mutable bool _drawing = true;               // whether the faces are drawn together as a film
  mutable std::size_t _stray_cores = 0;       // cores closed without the inner point, in the last caps made
  mutable std::vector<Point3> _stray_hubs;    // the points of those fanned from a point of their own
  mutable bool _crossing = false;             // whether the caps taken cross, or meet beyond a corner they share
};

// The piece across every edge of the loop, when it is one and the same.
std::optional<std::size_t> one_neighbour(const Mesh& mesh, const Border& border, const Loop& loop)
{
  const std::size_t across = border.piece(mesh.opposite(loop.front()));
  const bool one =
      std::all_of(loop.begin(), loop.end(), [&](Halfedge h) { return border.piece(mesh.opposite(h)) == across; });
  if (!one) return std::nullopt;
  return across;
}

// The faces added to the piece's caps.
void add_to(std::vector<Cap>& caps, std::size_t piece, const Cap& faces)
{
  caps[piece].insert(caps[piece].end(), faces.begin(), faces.end());
}

// Loops left open that bound one face with a hole in it (two loops of a piece, and no others, along
// the same neighbour all the way: the cut across a tube), closed by a ring between them that both
// pieces share. The loops still open.
std::vector<Loop> close_rings(const Mesh& mesh, const Border& border, const Inside& inside,
                              const std::vector<Loop>& open, std::vector<Cap>& caps)
{
  std::set<const Loop*> ringed;
  std::map<std::pair<std::size_t, std::size_t>, std::vector<const Loop*>> along;
  for (const Loop& loop : open) {
    if (const std::optional<std::size_t> across = one_neighbour(mesh, border, loop)) {
      along[{border.piece(loop.front()), *across}].push_back(&loop);
    }
  }
  for (const auto& [pieces, loops] : along) {
    const auto& [piece, neighbour] = pieces;
    const auto back = along.find({neighbour, piece});
    if (piece > neighbour || loops.size() != 2 || back == along.end() || back->second.size() != 2) continue;
    std::optional<Cap> ring = ring_between(cap_polygon(mesh, *loops[0]), cap_polygon(mesh, *loops[1]), inside);
    if (!ring || cross_each_other({&*ring})) continue;
    add_to(caps, piece, *ring);
    add_to(caps, neighbour, reversed(*ring));
    ringed.insert(loops.begin(), loops.end());
    ringed.insert(back->second.begin(), back->second.end());
  }
  std::vector<Loop> still;
  for (const Loop& loop : open) {
    if (ringed.count(&loop) == 0) still.push_back(loop);
  }
  return still;
}

// The cap's edges, each run the other way: as the loops it closes run.
typedef std::set<std::pair<Point3, Point3>> CapEdges;
CapEdges edges_back(const Cap& cap)
{
  CapEdges edges;
  for (const CapTriangle& t : cap) {
    for (int k = 0; k < 3; ++k) edges.insert({t[(k + 1) % 3], t[k]});
  }
  return edges;
}

// Every edge of the loop is one of the cap's, run the other way (`edges_back`).
bool runs_along(const Mesh& mesh, const Loop& loop, const CapEdges& edges)
{
  return std::all_of(loop.begin(), loop.end(), [&](Halfedge h) {
    return edges.count({mesh.point(mesh.source(h)), mesh.point(mesh.target(h))}) > 0;
  });
}

// The loop is closed already, by a core over seams that run along it (a chain that is its own seam
// needs no face of its own), or by the cover of the same loop seen from the other side.
bool closed_by(const Mesh& mesh, const Loop& loop, const Cap& cap)
{
  return runs_along(mesh, loop, edges_back(cap));
}

// The polygon covered through its plane with its shadow smoothed further, where the cover crosses
// none of the caps `around`: such a cover knows nothing of the faces near it, and its shadow is
// less like the polygon.
std::optional<Cap> further_cover_clear_of(const std::vector<const Cap*>& around, const std::vector<Point3>& polygon,
                                          const Inside& inside)
{
  std::optional<Cap> cover = cover_through_plane(polygon, inside, FURTHER_SMOOTHING);
  if (!cover) return std::nullopt;
  std::vector<const Cap*> with = around;
  with.push_back(&*cover);
  if (crossing_count(with) > crossing_count(around)) return std::nullopt;
  return cover;
}

// The other loop left open that runs along the same edges as loop l: the same border seen from
// the piece across it.
std::optional<std::size_t> twin_of(const Mesh& mesh, const std::vector<Loop>& open, std::size_t l)
{
  const auto edges_of = [&mesh](const Loop& loop) {
    std::set<std::size_t> edges;
    for (Halfedge h : loop) edges.insert(mesh.edge(h));
    return edges;
  };
  const std::set<std::size_t> edges = edges_of(open[l]);
  for (std::size_t m = 0; m < open.size(); ++m) {
    if (m != l && edges_of(open[m]) == edges) return m;
  }
  return std::nullopt;
}

// The caps of the pieces that meet the loop: along its edges, or only at its points.
std::vector<const Cap*> caps_around(const Mesh& mesh, const Border& border, const Loop& loop,
                                    const std::vector<Cap>& caps)
{
  std::set<std::size_t> pieces;
  for (Halfedge h : loop) {
    for (Mesh::Face_index f : CGAL::faces_around_target(h, mesh)) {
      if (f != Mesh::null_face()) pieces.insert(border.piece(mesh.halfedge(f)));
    }
  }
  std::vector<const Cap*> around;
  for (std::size_t piece : pieces) around.push_back(&caps[piece]);
  return around;
}

// Loops that nothing else closes, each covered through its plane with its shadow smoothed further:
// where a loop runs in steps along walls, its shadow folds deeper than one round of smoothing takes
// out. Its twin on the other side, where that is open too, shares the cover; where the twin is
// closed already, the cover still closes this side's piece, as a loop closed on its own would. A
// cover is taken only where it crosses none of the caps of the pieces that meet its loop.
void cover_further(const Mesh& mesh, const Border& border, const Inside& inside, const std::vector<Loop>& open,
                   std::vector<Cap>& caps)
{
  const auto piece_of = [&](std::size_t l) { return border.piece(open[l].front()); };
  const auto still_open = [&](std::size_t l) { return !closed_by(mesh, open[l], caps[piece_of(l)]); };
  std::vector<bool> tried(open.size(), false);
  for (std::size_t l = 0; l < open.size(); ++l) {
    if (tried[l] || !still_open(l)) continue;
    // The twin's cover would be this one turned round: it is not looked for again.
    const std::optional<std::size_t> twin = twin_of(mesh, open, l);
    if (twin) tried[*twin] = true;
    const std::optional<Cap> cover =
        further_cover_clear_of(caps_around(mesh, border, open[l], caps), cap_polygon(mesh, open[l]), inside);
    if (!cover) continue;
    add_to(caps, piece_of(l), *cover);
    if (twin && still_open(*twin)) add_to(caps, piece_of(*twin), reversed(*cover));
  }
}

// Pieces that loops still open bound, each closed in place of its caps by a sheet within the wall
// beneath its surface, where it is a thin wall and the sheet is found: where the cut parts a thin
// wall's skins in different places, the piece is the half of the wall beneath its skin.
void close_skins(const Mesh& mesh, const std::vector<std::size_t>& label, const Border& border, const Inside& inside,
                 const std::vector<Loop>& open, std::vector<Cap>& caps)
{
  std::set<std::size_t> pieces;
  for (const Loop& loop : open) {
    const std::size_t piece = border.piece(loop.front());
    if (!closed_by(mesh, loop, caps[piece])) pieces.insert(piece);
  }
  for (std::size_t piece : pieces) {
    if (std::optional<Cap> sheet = sheet_beneath(mesh, label, piece, inside)) caps[piece] = std::move(*sheet);
  }
}

}  // namespace

std::vector<std::vector<CapTriangle>> close_pieces(const Mesh& surface, const std::vector<std::size_t>& label,
                                                   std::size_t count)
{
  std::vector<std::vector<CapTriangle>> caps(count);
  const Border border(surface, label);
  std::map<std::size_t, std::vector<Loop>> by_network;
  Networks networks(surface, border);
  for (Loop& loop : border.loops()) {
    if (made_by_cut(border, loop)) by_network[networks.of(surface.source(loop.front()))].push_back(std::move(loop));
  }
  if (by_network.empty()) return caps;
  const Inside inside(surface);
  std::vector<Loop> open;
  std::set<std::size_t> tangled;  // the pieces of networks whose caps cross, or meet beyond a common corner
  for (const auto& [network, loops] : by_network) {
    const Network closing(surface, border, inside, loops);
    const std::vector<Cap> closed = closing.close();
    for (std::size_t l = 0; l < loops.size(); ++l) {
      if (closed[l].empty()) open.push_back(loops[l]);
      const std::size_t piece = border.piece(loops[l].front());
      add_to(caps, piece, closed[l]);
      if (closing.crossing()) tangled.insert(piece);
    }
  }
  const std::vector<Loop> left = close_rings(surface, border, inside, open, caps);
  cover_further(surface, border, inside, left, caps);
  close_skins(surface, label, border, inside, left, caps);
  settle_shared_faces(caps, inside);
  untangle(caps, tangled, inside);
  return caps;
}

namespace {

// A face two pieces share folds back over itself where its area is this many times its vector
// area's length: no model's border folds a film spanning it so far, a face doubled back does.
const double FOLDED_BACK = 8;

// Of the caps' triangles, those that not exactly one other piece holds wound the other way (a
// triangle held twice is two), and the pairs of pieces whose shared triangles fold back over
// themselves.
std::pair<std::size_t, std::size_t> unshared_and_folded(const std::vector<Cap>& caps)
{
  std::vector<std::pair<CapTriangle, std::size_t>> held;  // turned to start at their least corner
  for (std::size_t piece = 0; piece < caps.size(); ++piece) {
    for (const CapTriangle& t : caps[piece]) held.push_back({least_first(t), piece});
  }
  std::sort(held.begin(), held.end());
  std::size_t unshared = 0;
  SharedFaces faces;
  for (const auto& [t, piece] : held) {
    const CapTriangle back = least_first(CapTriangle{t[0], t[2], t[1]});
    auto same = std::lower_bound(held.begin(), held.end(), std::make_pair(back, std::size_t(0)));
    std::size_t others = 0, other = 0;
    for (; same != held.end() && same->first == back; ++same) {
      if (same->second == piece) continue;
      other = same->second;
      ++others;
    }
    if (others != 1) {
      ++unshared;
    } else if (piece < other) {
      add_shared(faces, {piece, other}, t);
    }
  }
  const auto folded = std::count_if(faces.begin(), faces.end(), [](const auto& face) {
    const auto& [area, sum] = face.second;
    return area > FOLDED_BACK * std::sqrt(sum.squared_length());
  });
  return {unshared, static_cast<std::size_t>(folded)};
}

}  // namespace

Shortfall shortfall(const Mesh& surface, const std::vector<std::size_t>& label, const std::vector<Cap>& caps)
{
  const Border border(surface, label);
  std::map<std::size_t, CapEdges> edges;  // per piece, made once for all its loops
  std::size_t open = 0;
  for (const Loop& loop : border.loops()) {
    const std::size_t piece = border.piece(loop.front());
    if (!made_by_cut(border, loop)) continue;
    if (piece >= caps.size()) {
      ++open;
      continue;
    }
    auto found = edges.find(piece);
    if (found == edges.end()) found = edges.emplace(piece, edges_back(caps[piece])).first;
    if (!runs_along(surface, loop, found->second)) ++open;
  }
  const auto [unshared, folded] = unshared_and_folded(caps);
  return {open, unshared, folded};
}

}  // namespace Cut
