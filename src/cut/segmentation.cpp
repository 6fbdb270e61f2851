// The segmentation library's shape diameters and segments. This is the only file that includes
// it: it is slow to compile.

#include "cut/segmentation.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include <CGAL/mesh_segmentation.h>

#include "cut/timed.h"
#include "util/cores.h"

namespace Cut {

namespace {

typedef Mesh::Face_index Face;
typedef Mesh::Property_map<Face, double> SdfMap;
typedef Mesh::Property_map<Face, std::size_t> SegmentMap;

const double CONE_ANGLE = 2.0943951023931953;  // 120 degrees
const std::size_t CLUSTERS = 20;
// Each ray costs a cast per face, so a large level would take hours; beyond this many rays the
// shape diameter barely changes.
const std::size_t MAX_RAYS = 25;
// Finer smoothing values to fall back on when the level's own gives too few segments. Not 0: on
// a surface of nearly even diameter that gives a thousand specks, and a shape that the library
// sees as one segment is better split along the cheapest border.
const double FINE_SMOOTHING[] = {0.1};

bool has_inner_edge(const Mesh& mesh)
{
  for (Mesh::Edge_index e : mesh.edges()) {
    if (!mesh.is_border(e)) return true;
  }
  return false;
}

std::vector<std::size_t> labels_of(const Mesh& mesh, const SegmentMap& segment)
{
  std::vector<std::size_t> label;
  for (Face f : mesh.faces()) label.push_back(segment[f]);
  return label;
}

}  // namespace

std::size_t distinct_values(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return std::unique(values.begin(), values.end()) - values.begin();
}

std::vector<std::size_t> segment_by_shape(Mesh& mesh, int level, std::size_t target, Smoothing smoothing,
                                          Util::CutTimes& times)
{
  times.segmented_faces = mesh.number_of_faces();
  SdfMap sdf_map = mesh.add_property_map<Face, double>("f:sdf", 0.0).first;
  SegmentMap segment = mesh.add_property_map<Face, std::size_t>("f:segment", 0).first;
  const std::size_t rays = std::min(static_cast<std::size_t>(level) + 1, MAX_RAYS);
  timed(times.sdf, [&] { Util::sdf_values_on_all_cores(mesh, sdf_map, CONE_ANGLE, rays); });
  std::vector<double> sdf;
  for (Face f : mesh.faces()) sdf.push_back(sdf_map[f]);
  const std::size_t clusters = std::min(CLUSTERS, distinct_values(sdf));
  // Faces that share no edge leave the library's graph cut without edges, and it reads the first
  // of their weights all the same.
  if (clusters < 2 || !has_inner_edge(mesh)) return std::vector<std::size_t>(mesh.number_of_faces(), 0);
  const auto partition = [&](double smoothing) {
    return timed(times.segmentation, [&] {
      return CGAL::segmentation_from_sdf_values(mesh, sdf_map, segment, clusters, smoothing, false);
    });
  };
  // The level's own smoothing falls by a tenth a level, to nothing from level 11 on, where the
  // library would give a thousand specks and the balancing would merge them one by one for
  // minutes: it stops at the finest one used.
  const double own = std::max((11 - level) / 10.0, FINE_SMOOTHING[0]);
  if (smoothing == Smoothing::FINER_AT_ONCE) {
    // At the level's own smoothing of 0.2 and more the library sees most shapes as one segment.
    partition(FINE_SMOOTHING[0]);
    return labels_of(mesh, segment);
  }
  std::size_t count = partition(own);
  for (size_t k = 0; count < target && k < std::size(FINE_SMOOTHING); ++k) {
    if (FINE_SMOOTHING[k] < own) count = partition(FINE_SMOOTHING[k]);
  }
  return labels_of(mesh, segment);
}

}  // namespace Cut

namespace Util {

void sdf_values_on_all_cores(const Mesh& mesh, Mesh::Property_map<Mesh::Face_index, double> sdf, double cone_angle,
                             std::size_t rays)
{
  typedef boost::property_map<Mesh, CGAL::vertex_point_t>::const_type PointMap;
  typedef CGAL::internal::SDF_calculation<Mesh, PointMap, Kernel> Diameters;
  // The rays are cast against one tree, built before any thread starts and only read after.
  const Diameters diameters(mesh, get(CGAL::vertex_point, mesh), false, true, Kernel());
  const std::vector<Mesh::Face_index> faces(mesh.faces().begin(), mesh.faces().end());
  // Each thread writes the values of its own faces only.
  on_all_cores(faces.size(), [&](std::size_t begin, std::size_t end) {
    diameters.calculate_sdf_values(faces.begin() + begin, faces.begin() + end, cone_angle, rays, sdf);
  });
  CGAL::internal::Postprocess_sdf_values<Mesh>().postprocess(mesh, sdf);
}

}  // namespace Util
