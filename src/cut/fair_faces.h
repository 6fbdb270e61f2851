#pragma once
// Cut faces spanned as a soap film would span their border, in place of fans to a far point.

#include <functional>

#include "cut/cap_faces.h"
#include "cut/inside.h"

namespace Cut {

// A fan closed round its hub, given points of its own along its spokes about as far apart as its
// border's, then each drawn towards the weighted middle of its neighbours until the face is about
// as smooth as its border lets it be. Its border stays as it is, so that the faces and the surface
// around it still meet edge to edge. Any other face, and one whose smoothing would cross the
// solid's surface or leave it, as it was.
Cap faired(const Cap& face, const Inside& inside);

// A film spanning the polygon, for a loop that nothing else closes: the fan from its centre divided
// into rings and drawn tight as a soap film with the polygon held; none where it then crosses the
// solid's surface, has a triangle whose middle is not inside the solid, or folds over itself, nor
// where the polygon has a point twice in a row or more points than a fan is faired for. Unlike a
// cover through a plane it needs no shadow that does not fold, and unlike triangles over the
// polygon's own points it can bend between them.
std::optional<Cap> film_across(const std::vector<Point3>& polygon, const Inside& inside);

// Whether a triangle of one of the faces crosses one of another, or of its own where the face
// folds over itself.
bool cross_each_other(const std::vector<const Cap*>& faces);
// How many of the faces cross another or fold over themselves.
std::size_t crossing_count(const std::vector<const Cap*>& faces);
// How many of the faces cross another or fold over themselves (`crossing`), and how many do so or
// meet another beyond a corner they share (`meeting`). The first lets pass triangles that meet
// within a hair of a common corner, which drawing a face along another leaves; the second is the
// strict count, of every face that pokes through another.
struct Crossings {
  std::size_t crossing = 0, meeting = 0;
};
Crossings crossings_of(const std::vector<const Cap*>& faces);

// Each face faired, where the faired face then crosses neither itself nor the others, as they end
// up, nor the `fixed` triangles.
void fair_apart(std::vector<Cap*>& faces, const Cap& fixed, const Inside& inside);

// The faces of a network and the cores between them drawn together as one soap film: every point
// but the `held` ones (those on the surface, and those of faces that must stay as they are), on the
// seams where faces meet and at the cores' hubs too, towards the weighted middle of its neighbours
// on all the faces around it, so that seams settle where their faces pull them. Long edges are
// first split, so that fans to a far point can bend: the longest only, where splitting all would
// make the film too fine. Less far where the whole way would cross the surface or a face, leave
// the solid, or fold a face over itself; and where a way stops short, the faces that went wrong
// the whole way may be held instead, the others drawn the whole way, where the film then has less
// area. Faces that already cross one another may go on doing so, but cross nothing new; where a
// face cannot be drawn without, or goes wrong only at the end of a way that the others need to go
// farther along to part their old crossings, it stays as it is and the others are drawn, unless a
// way that crosses anew crosses less in all. No face leaves the solid that did not. The film is
// drawn settled, refined and as made, and in rounds that stop short of settled, which often stays
// inside where the settled film bulges out: the first with nothing wrong is taken, else the one
// whose faces cross in the fewest pairs, else the one with the least area. A film too large to be
// drawn every way at a bearable cost is drawn settled and as made only, and taken only where
// nothing in it is wrong.
void fair_together(const std::vector<Cap*>& faces, const std::function<bool(const Point3&)>& held,
                   const Inside& inside);

// Per piece its caps, each face that two pieces share drawn tight as a soap film with its border
// held, where that takes a hundredth or more off its area: a face that drawing the network's films
// left as it was made, such as a fan to a far point, then spans its border as a film would, in both
// pieces alike. Only points that no other face has move, so the faces still meet edge to edge.
// Drawn the whole way, or half or a quarter of it, where it then crowds no points into slivers,
// stays inside, creases nowhere it did not, does not fold over itself, and crosses none of the
// caps' triangles that it did not; else as it was.
void settle_shared_faces(std::vector<Cap>& caps, const Inside& inside);

}  // namespace Cut
