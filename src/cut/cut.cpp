// The cut's recipe: each step in its own file, run in order.

#include "cut/cut.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <CGAL/boost/graph/helpers.h>

#include "cut/balance.h"
#include "cut/caps.h"
#include "cut/piece_scene.h"
#include "cut/proxy.h"
#include "cut/segmentation.h"
#include "cut/smooth_borders.h"
#include "cut/surface.h"
#include "cut/timed.h"
#include "util/limits.h"

namespace Cut {

namespace {

Util::CutTimes times;

// The pieces of a large surface, found and balanced on a simplified copy and carried back to every
// face: the face of the copy nearest each face's centroid gives it its piece. Splitting a segment
// of the full surface along its cheapest border would take seconds; the full surface's own
// balancing then only mends what the carrying left uneven.
std::vector<std::size_t> segments_through_copy(Mesh& mesh, const FaceGraph& graph, int level, std::size_t target)
{
  Mesh copy = simplified_copy(mesh, PROXY_FACES);
  if (copy.number_of_faces() == 0) return std::vector<std::size_t>(mesh.number_of_faces(), 0);
  std::vector<std::size_t> on_copy;
  try {
    on_copy = segment_by_shape(copy, level, target, Smoothing::FINER_AT_ONCE, times);
  } catch (const std::exception&) {
    on_copy.assign(copy.number_of_faces(), 0);
  }
  on_copy = balance(FaceGraph(copy), on_copy, target);
  std::vector<std::size_t> label;
  label.reserve(mesh.number_of_faces());
  for (std::size_t nearest : nearest_faces(copy, graph.centres())) label.push_back(on_copy[nearest]);
  return label;
}

std::vector<std::size_t> library_segments(Mesh& mesh, const FaceGraph& graph, int level, std::size_t target)
{
  if (mesh.number_of_faces() > PROXY_ABOVE_FACES) return segments_through_copy(mesh, graph, level, target);
  return segment_by_shape(mesh, level, target, Smoothing::OWN_THEN_FINER, times);
}

// Exactly `target` pieces of the surface faces (one per face when there are fewer faces), none a
// crumb where the shape allows, in `label`, and the same pieces with their borders laid flatter in
// `flat`; returns how many.
std::size_t segment_surface(Mesh& mesh, int level, std::size_t target, std::vector<std::size_t>& label,
                            std::vector<std::size_t>& flat)
{
  if (mesh.number_of_faces() == 0) return 0;
  const FaceGraph graph(mesh);
  try {
    label = library_segments(mesh, graph, level, target);
  } catch (const std::exception&) {
    // The library refused this mesh: the pieces are cut without its segments.
    label.assign(mesh.number_of_faces(), 0);
  }
  label = balance(graph, label, target);
  smooth_borders(mesh, graph, label);
  flat = label;
  // An open surface is cut as it was: the caps of its pieces along its own border fall short
  // whatever the borders, so the pieces would be closed twice over, for cut faces that close only
  // some of them.
  if (CGAL::is_closed(mesh)) flatten_borders(mesh, graph, flat);
  return *std::max_element(label.begin(), label.end()) + 1;
}

// The pieces' caps; where the geometry library gives up on them, the pieces stay open rather than
// the cut failing.
std::vector<std::vector<CapTriangle>> caps_or_none(const Mesh& surface, const std::vector<std::size_t>& label,
                                                   std::size_t count)
{
  try {
    return close_pieces(surface, label, count);
  } catch (const std::exception&) {
    return {};
  }
}

// The caps of the pieces with their borders laid flat, and those pieces in `label`. Flat borders
// give flat cut faces, but they change where the pieces meet, and the caps along them may close
// fewer pieces, leave faces that one piece holds alone or fold one back: where they do, the pieces
// with their borders as smoothed are closed too, and the better caps taken.
std::vector<std::vector<CapTriangle>> caps_along_flat_borders(const Mesh& surface, std::vector<std::size_t>& label,
                                                              const std::vector<std::size_t>& flat, std::size_t count)
{
  std::vector<std::vector<CapTriangle>> caps = caps_or_none(surface, flat, count);
  if (flat != label) {
    const Shortfall short_by = shortfall(surface, flat, caps);
    if (short_by != Shortfall(0, 0, 0)) {
      std::vector<std::vector<CapTriangle>> smoothed = caps_or_none(surface, label, count);
      if (shortfall(surface, label, smoothed) < short_by) return smoothed;
    }
  }
  label = flat;
  return caps;
}

// For meshes the surface cannot hold at all (identical faces stacked on each other): runs of
// faces in their stored order.
std::size_t split_in_order(std::vector<std::size_t>& face_segment, std::size_t target)
{
  const std::size_t faces = face_segment.size();
  const std::size_t count = std::min(target, faces);
  for (std::size_t f = 0; f < faces; ++f) face_segment[f] = f * count / faces;
  return count;
}

aiScene* cut_scene(const aiScene* scene, int level)
{
  const aiMesh* source = first_polygon_mesh(scene);
  if (!source) throw "No Mesh Found";
  const std::size_t target = std::min<std::size_t>(static_cast<std::size_t>(level) + 2, MAX_PIECES);
  Surface surface = build_surface(source);
  std::vector<std::size_t> label, flat;
  std::size_t count = segment_surface(surface.mesh, level, target, label, flat);
  std::vector<std::vector<CapTriangle>> caps;
  if (count >= 2) caps = timed(times.caps, [&] { return caps_along_flat_borders(surface.mesh, label, flat, count); });
  std::vector<std::size_t> face_segment = source_labels(source, surface, label);
  if (count < 2 && source->mNumFaces >= 2) count = split_in_order(face_segment, target);
  count = std::max<std::size_t>(count, 1);
  caps.resize(count);
  printf("Number of segments: %zu\n", count);
  fflush(stdout);
  return piece_scene(scene, source, face_segment, caps);
}

}  // namespace

}  // namespace Cut

namespace Util {

aiScene* cut(const aiScene* scene, int level)
{
  Cut::times = CutTimes();
  return Cut::timed(Cut::times.total, [&] { return Cut::cut_scene(scene, level); });
}

void release_cut(aiScene* cut)
{
  Cut::release_piece_scene(cut);
}

const CutTimes& last_cut_times()
{
  return Cut::times;
}

}  // namespace Util
