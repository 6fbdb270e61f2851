// Untangling cut faces: where the faces that close a piece cross one another, the piece crosses
// itself, a cut face poking through another. Each face is one piece's triangles that a neighbour
// holds reversed, or that it holds alone; its border runs along the surface and the seams inside,
// which the faces around it share, so a film across the same border fits in its place.

#include "cut/untangle.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "cut/fair_faces.h"
#include "cut/plane_cover.h"

namespace Cut {

namespace {

// The holder of a face no other piece holds reversed.
const std::size_t ALONE = std::numeric_limits<std::size_t>::max();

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

// The one other piece that holds the triangle reversed, or `ALONE`.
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
  return others == 1 ? other : ALONE;
}

// A face of a piece: triangles of its caps that one neighbour holds reversed (or none does, `ALONE`),
// each joined to another along an edge.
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

// The face's border, as its triangles run along it, where it is one loop that passes each point
// once; none otherwise.
std::optional<std::vector<Point3>> border_of(const Cap& face)
{
  std::set<std::pair<Point3, Point3>> edges;
  for (const CapTriangle& t : face) {
    for (int k = 0; k < 3; ++k) edges.insert({t[k], t[(k + 1) % 3]});
  }
  std::map<Point3, Point3> next;
  for (const auto& [a, b] : edges) {
    if (edges.count({b, a}) > 0) continue;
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

// The span wound as its border runs, as the face it stands in for is.
Cap wound_as(const Cap& span, const std::vector<Point3>& border)
{
  const Point3 &a = border[0], &b = border[1];
  const bool along = std::any_of(span.begin(), span.end(), [&](const CapTriangle& t) {
    for (int k = 0; k < 3; ++k) {
      if (t[k] == a && t[(k + 1) % 3] == b) return true;
    }
    return false;
  });
  return along ? span : reversed(span);
}

// How many of the faces cross another or themselves, or meet another beyond a corner they share.
std::size_t crossing(const std::vector<Face>& faces)
{
  std::vector<const Cap*> each;
  for (const Face& face : faces) each.push_back(&face.triangles);
  return crossings_of(each).meeting;
}

// The caps made of the faces.
Cap joined(const std::vector<Face>& faces)
{
  Cap caps;
  for (const Face& face : faces) caps.insert(caps.end(), face.triangles.begin(), face.triangles.end());
  return caps;
}

// The same face seen from the piece across it: its face wound the other way, where one is.
std::optional<std::size_t> twin_in(const std::vector<Face>& faces, const Cap& face)
{
  const CapTriangle back = least_first(CapTriangle{face.front()[0], face.front()[2], face.front()[1]});
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (const CapTriangle& t : faces[f].triangles) {
      if (least_first(t) == back) return f;
    }
  }
  return std::nullopt;
}

// The ways to span a face's border afresh, best first, each looked for only where those before it
// would not do: a film, a fan from its centre faired, a cover through its plane, triangles over its
// own points.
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
};

// The piece's caps with face `f` of its `faces` in place of the `span`, and those of the piece
// across it with the span turned round, where the piece then crosses less and the one across no
// more: true where they are taken.
bool taken_in_place(std::vector<Cap>& caps, std::size_t piece, std::vector<Face> faces, std::size_t f, const Cap& span,
                    const Holders& holders)
{
  const std::size_t before = crossing(faces);
  const Cap face = faces[f].triangles;
  const std::size_t other = faces[f].other;
  faces[f].triangles = span;
  if (crossing(faces) >= before) return false;
  if (other == ALONE) {
    caps[piece] = joined(faces);
    return true;
  }
  std::vector<Face> across = faces_of(holders, caps[other], other);
  const std::optional<std::size_t> twin = twin_in(across, face);
  if (!twin) return false;
  const std::size_t across_before = crossing(across);
  across[*twin].triangles = reversed(span);
  if (crossing(across) > across_before) return false;
  caps[piece] = joined(faces);
  caps[other] = joined(across);
  return true;
}

// One face of the piece, where it crosses itself, spanned afresh where that helps: true where one
// was.
bool untangle_one(std::vector<Cap>& caps, std::size_t piece, const Inside& inside)
{
  const Holders holders = holders_of(caps);
  const std::vector<Face> faces = faces_of(holders, caps[piece], piece);
  if (crossing(faces) == 0) return false;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const std::optional<std::vector<Point3>> border = border_of(faces[f].triangles);
    if (!border) continue;
    for (const Span& way : SPANS) {
      const std::optional<Cap> span = way(*border, inside);
      if (span && taken_in_place(caps, piece, faces, f, wound_as(*span, *border), holders)) return true;
    }
  }
  return false;
}

}  // namespace

void untangle(std::vector<Cap>& caps, const std::set<std::size_t>& pieces, const Inside& inside)
{
  for (std::size_t piece : pieces) {
    while (untangle_one(caps, piece, inside)) {
    }
  }
}

}  // namespace Cut
