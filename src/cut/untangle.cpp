// Untangling cut faces: where the faces that close a piece cross one another, the piece crosses
// itself, a cut face poking through another. Each face is one piece's triangles that a neighbour
// holds reversed, or that it holds alone; its border runs along the surface and the seams inside,
// which the faces around it share, so a film across the same border fits in its place.

#include "cut/untangle.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "cut/fair_faces.h"
#include "cut/plane_cover.h"

namespace Cut {

namespace {

// The holder of a face no other piece holds reversed, and of one that more than one piece does
// (or one piece twice): such a face is left as it is, as the pieces across it would not all get
// its new span.
const std::size_t ALONE = std::numeric_limits<std::size_t>::max();
const std::size_t SEVERAL = ALONE - 1;

// Per triangle, turned to start at its least corner, the pieces that hold it.
typedef std::map<CapTriangle, std::vector<std::size_t>> Holders;

Holders holders_of(const std::vector<Cap>& caps)
{
  Holders holders;
  for (std::size_t piece = 0; piece < caps.size(); ++piece) {
    for (const CapTriangle& t : caps[piece]) holders[least_first(t)].push_back(piece);
  }
  return holders;
}

// The one other piece that holds the triangle reversed, or `ALONE`, or `SEVERAL`.
std::size_t other_holder(const Holders& holders, const CapTriangle& t, std::size_t piece)
{
  const auto found = holders.find(least_first(CapTriangle{t[0], t[2], t[1]}));
  if (found == holders.end()) return ALONE;
  std::size_t other = ALONE, others = 0;
  for (std::size_t p : found->second) {
    if (p == piece) continue;
    other = p;
    ++others;
  }
  if (others == 0) return ALONE;
  return others == 1 ? other : SEVERAL;
}

// A face of a piece: triangles of its caps that one neighbour holds reversed (or none does, `ALONE`,
// or several do, `SEVERAL`), each joined to another along an edge.
struct Face {
  std::size_t other;
  Cap triangles;
};

// The triangles split where they do not meet along an edge.
std::vector<Cap> patches_of(const Cap& triangles)
{
  std::map<std::pair<Point3, Point3>, std::vector<std::size_t>> by_edge;
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k) by_edge[std::minmax(triangles[t][k], triangles[t][(k + 1) % 3])].push_back(t);
  }
  std::vector<std::size_t> patch(triangles.size(), triangles.size());
  std::vector<Cap> patches;
  for (std::size_t first = 0; first < triangles.size(); ++first) {
    if (patch[first] != triangles.size()) continue;
    patches.emplace_back();
    std::vector<std::size_t> next{first};
    patch[first] = patches.size() - 1;
    while (!next.empty()) {
      const std::size_t t = next.back();
      next.pop_back();
      patches.back().push_back(triangles[t]);
      for (int k = 0; k < 3; ++k) {
        for (std::size_t u : by_edge[std::minmax(triangles[t][k], triangles[t][(k + 1) % 3])]) {
          if (patch[u] != triangles.size()) continue;
          patch[u] = patch[first];
          next.push_back(u);
        }
      }
    }
  }
  return patches;
}

// The piece's caps as faces.
std::vector<Face> faces_of(const Holders& holders, const Cap& caps, std::size_t piece)
{
  std::map<std::size_t, Cap> by_other;
  for (const CapTriangle& t : caps) by_other[other_holder(holders, t, piece)].push_back(t);
  std::vector<Face> faces;
  for (const auto& [other, triangles] : by_other) {
    for (Cap& patch : patches_of(triangles)) faces.push_back({other, std::move(patch)});
  }
  return faces;
}

// The face's edges that no other of its triangles runs back along, each as the face runs it.
std::set<std::pair<Point3, Point3>> border_edges(const Cap& face)
{
  std::set<std::pair<Point3, Point3>> edges, border;
  for (const CapTriangle& t : face) {
    for (int k = 0; k < 3; ++k) edges.insert({t[k], t[(k + 1) % 3]});
  }
  for (const auto& [a, b] : edges) {
    if (edges.count({b, a}) == 0) border.insert({a, b});
  }
  return border;
}

// The face's border, as its triangles run along it, where it is one loop that passes each point
// once; none otherwise.
std::optional<std::vector<Point3>> border_of(const Cap& face)
{
  std::map<Point3, Point3> next;
  for (const auto& [a, b] : border_edges(face)) {
    if (!next.emplace(a, b).second) return std::nullopt;
  }
  if (next.size() < 3) return std::nullopt;
  std::vector<Point3> loop{next.begin()->first};
  for (Point3 p = next.begin()->second; p != loop.front(); p = next.at(p)) {
    if (loop.size() == next.size() || next.count(p) == 0) return std::nullopt;
    loop.push_back(p);
  }
  if (loop.size() != next.size()) return std::nullopt;
  return loop;
}

// How many of the faces cross another or themselves, and how many do so or meet another beyond a
// corner they share.
Crossings crossings_among(const std::vector<Face>& faces)
{
  std::vector<const Cap*> each;
  for (const Face& face : faces) each.push_back(&face.triangles);
  return crossings_of(each);
}

// The faces of `after` cross no more than those of `before`, by either count.
bool crosses_no_more(const Crossings& after, const Crossings& before)
{
  return after.crossing <= before.crossing && after.meeting <= before.meeting;
}

// The caps made of the faces.
Cap joined(const std::vector<Face>& faces)
{
  Cap caps;
  for (const Face& face : faces) caps.insert(caps.end(), face.triangles.begin(), face.triangles.end());
  return caps;
}

// The triangles, each turned to start at its least corner.
std::set<CapTriangle> turned_to_least(const Cap& triangles)
{
  std::set<CapTriangle> turned;
  for (const CapTriangle& t : triangles) turned.insert(least_first(t));
  return turned;
}

// The same face seen from the piece across it: among that piece's `faces`, the one towards
// `piece` made of the face's triangles wound the other way, where there is one.
std::optional<std::size_t> twin_in(const std::vector<Face>& faces, const Cap& face, std::size_t piece)
{
  const std::set<CapTriangle> back = turned_to_least(reversed(face));
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (faces[f].other == piece && turned_to_least(faces[f].triangles) == back) return f;
  }
  return std::nullopt;
}

// The ways to span a face's border afresh, best first, each looked for only where those before it
// would not do: a film, a fan from its centre faired, a cover through its plane, triangles over its
// own points, those of least area over them.
typedef std::function<std::optional<Cap>(const std::vector<Point3>&, const Inside&)> Span;
const Span SPANS[] = {
    film_across,
    [](const std::vector<Point3>& border, const Inside& inside) -> std::optional<Cap> {
      const auto on_surface = [](std::size_t) { return true; };
      const std::optional<Cap> fanned = fan(border, inside.near(weighted_centre(border)), inside, on_surface, true);
      if (!fanned) return std::nullopt;
      return faired(*fanned, inside);
    },
    [](const std::vector<Point3>& border, const Inside& inside) { return cover_through_plane(border, inside); },
    cap_over_points,
    least_area_over_points,
};

// The piece's caps with the `span` in place of face `f` of its `faces`, and those of the piece
// across it with the span turned round, where the span runs along the face's border as the face
// does, the piece then meets itself less, and neither piece crosses more by either count: true
// where they are taken.
bool taken_in_place(std::vector<Cap>& caps, std::size_t piece, std::vector<Face> faces, std::size_t f, const Cap& span,
                    const Holders& holders)
{
  const Cap face = faces[f].triangles;
  const std::size_t other = faces[f].other;
  if (border_edges(span) != border_edges(face)) return false;
  const Crossings before = crossings_among(faces);
  faces[f].triangles = span;
  const Crossings after = crossings_among(faces);
  if (!(after.meeting < before.meeting) || !crosses_no_more(after, before)) return false;
  if (other == ALONE) {
    caps[piece] = joined(faces);
    return true;
  }
  std::vector<Face> across = faces_of(holders, caps[other], other);
  const std::optional<std::size_t> twin = twin_in(across, face, piece);
  if (!twin) return false;
  const Crossings across_before = crossings_among(across);
  across[*twin].triangles = reversed(span);
  if (!crosses_no_more(crossings_among(across), across_before)) return false;
  caps[piece] = joined(faces);
  caps[other] = joined(across);
  return true;
}

// Face f of the faces is one of the `meeting` that cross another or fold over themselves, which
// spanning it afresh may part: without it, fewer do. Spanning any other leaves them as they are.
bool among_those_meeting(std::vector<Face> faces, std::size_t f, std::size_t meeting)
{
  faces.erase(faces.begin() + static_cast<std::ptrdiff_t>(f));
  return crossings_among(faces).meeting < meeting;
}

// Per way of spanning (its place in `SPANS`) and border, the span found: untangling starts again
// after each face it parts, and a face left as it was is not spanned again.
typedef std::map<std::pair<std::size_t, std::vector<Point3>>, std::optional<Cap>> Spanned;

const std::optional<Cap>& span_of(Spanned& spanned, std::size_t way, const std::vector<Point3>& border,
                                  const Inside& inside)
{
  const auto key = std::make_pair(way, border);
  const auto known = spanned.find(key);
  if (known != spanned.end()) return known->second;
  return spanned.emplace(key, SPANS[way](border, inside)).first->second;
}

// One face of the piece, where it crosses itself, spanned afresh where that helps: true where one
// was.
bool untangle_one(std::vector<Cap>& caps, std::size_t piece, const Inside& inside, Spanned& spanned)
{
  // The caps of every piece are looked through only for a piece that meets itself.
  if (crossings_of({&caps[piece]}).meeting == 0) return false;
  const Holders holders = holders_of(caps);
  const std::vector<Face> faces = faces_of(holders, caps[piece], piece);
  const std::size_t meeting = crossings_among(faces).meeting;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (faces[f].other == SEVERAL || !among_those_meeting(faces, f, meeting)) continue;
    const std::optional<std::vector<Point3>> border = border_of(faces[f].triangles);
    if (!border) continue;
    for (std::size_t way = 0; way < std::size(SPANS); ++way) {
      const std::optional<Cap>& span = span_of(spanned, way, *border, inside);
      if (span && taken_in_place(caps, piece, faces, f, *span, holders)) return true;
    }
  }
  return false;
}

}  // namespace

void untangle(std::vector<Cap>& caps, const std::set<std::size_t>& pieces, const Inside& inside)
{
  Spanned spanned;
  for (std::size_t piece : pieces) {
    while (untangle_one(caps, piece, inside, spanned)) {
    }
  }
}

}  // namespace Cut
