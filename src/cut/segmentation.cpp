// The segmentation library's shape diameters and segments. This is the only file that includes
// it: it is slow to compile.

#include "cut/segmentation.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <thread>

#include <CGAL/mesh_segmentation.h>

#include "cut/timed.h"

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

std::size_t distinct_values(const std::vector<double>& values)
{
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return std::unique(sorted.begin(), sorted.end()) - sorted.begin();
}

std::vector<std::size_t> labels_of(const Mesh& mesh, const SegmentMap& segment)
{
  std::vector<std::size_t> label;
  for (Face f : mesh.faces()) label.push_back(segment[f]);
  return label;
}

}  // namespace

std::vector<std::size_t> segment_by_shape(Mesh& mesh, int level, std::size_t target, Util::CutTimes& times)
{
  SdfMap sdf_map = mesh.add_property_map<Face, double>("f:sdf", 0.0).first;
  SegmentMap segment = mesh.add_property_map<Face, std::size_t>("f:segment", 0).first;
  const std::size_t rays = std::min(static_cast<std::size_t>(level) + 1, MAX_RAYS);
  timed(times.sdf, [&] { Util::sdf_values_on_all_cores(mesh, sdf_map, CONE_ANGLE, rays); });
  std::vector<double> sdf;
  for (Face f : mesh.faces()) sdf.push_back(sdf_map[f]);
  // The clustering never returns when asked for more clusters than there are distinct values.
  const std::size_t clusters = std::min(CLUSTERS, distinct_values(sdf));
  if (clusters < 2) return std::vector<std::size_t>(mesh.number_of_faces(), 0);
  const auto partition = [&](double smoothing) {
    return timed(times.segmentation, [&] {
      return CGAL::segmentation_from_sdf_values(mesh, sdf_map, segment, clusters, smoothing, false);
    });
  };
  std::size_t count = partition(1.1 - level * 0.1);
  for (size_t k = 0; count < target && k < std::size(FINE_SMOOTHING); ++k) count = partition(FINE_SMOOTHING[k]);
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
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  std::vector<std::exception_ptr> failure(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    // Each thread writes the values of its own faces only.
    const auto begin = faces.begin() + t * faces.size() / threads;
    const auto end = faces.begin() + (t + 1) * faces.size() / threads;
    workers.emplace_back([&, begin, end, t] {
      try {
        diameters.calculate_sdf_values(begin, end, cone_angle, rays, sdf);
      } catch (...) {
        failure[t] = std::current_exception();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& e : failure) {
    if (e) std::rethrow_exception(e);
  }
  CGAL::internal::Postprocess_sdf_values<Mesh>().postprocess(mesh, sdf);
}

}  // namespace Util
