// Shape diameters on every core against the library's own single-threaded call.

#include "sdf.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "cut/segmentation.h"

#include <CGAL/mesh_segmentation.h>

#include "shapes.h"
#include "surface.h"

namespace {

// Has to equal the cluster count that CGAL's segmentation uses by default, because
// `library_default_shapes` calls it without giving one.
const std::size_t LIBRARY_DEFAULT_CLUSTERS = 5;

// Measures elapsed time, not processor time, so work spread over several threads shows its gain.
template <class Work>
double seconds(Work work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// For each mesh size and ray count, both ways fill a property map of their own on the same mesh
// with the same cone and rays, so the times and the values can be compared directly.
void sdf_section()
{
  printf("== shape diameters: the library's sdf_values against every core (%u here)\n",
         std::thread::hardware_concurrency());
  printf("%8s %6s %12s %12s %9s %6s\n", "faces", "rays", "library s", "all cores s", "speed-up", "same");
  const double cone = 2.0943951023931953;
  for (unsigned int triangles : {20000u, 80000u}) {
    Mesh mesh = Util::surface_of(blob_scene(triangles)->mMeshes[0]);
    for (std::size_t rays : {6u, 25u}) {
      auto library = mesh.add_property_map<Mesh::Face_index, double>("f:library", 0).first;
      auto ours = mesh.add_property_map<Mesh::Face_index, double>("f:ours", 0).first;
      // The final argument asks the library to postprocess its values, so it is the postprocessed
      // result that the other call is compared with.
      const double one = seconds([&] { CGAL::sdf_values(mesh, library, cone, rays, true); });
      const double all = seconds([&] { Util::sdf_values_on_all_cores(mesh, ours, cone, rays); });
      bool same = true;
      // Exact equality with no tolerance: a single face differing in its last bit prints NO.
      for (Mesh::Face_index f : mesh.faces()) same = same && library[f] == ours[f];
      printf("%8zu %6zu %12.3f %12.3f %9.2f %6s\n", static_cast<std::size_t>(mesh.number_of_faces()), rays, one, all,
             one / all, same ? "yes" : "NO");
      // Adding a map under a name already in use hands back the old one, so without the removal
      // the next ray count would start with this round's values.
      mesh.remove_property_map(library);
      mesh.remove_property_map(ours);
    }
  }
}

// Computes the diameters, checks that there are enough different ones to cluster, and only then
// segments the mesh and measures the resulting pieces.
std::optional<Util::PieceShapes> library_default_shapes(const aiMesh* source)
{
  Mesh mesh = Util::surface_of(source);
  auto sdf = mesh.add_property_map<Mesh::Face_index, double>("f:sdf", 0).first;
  auto segment = mesh.add_property_map<Mesh::Face_index, std::size_t>("f:segment", 0).first;
  CGAL::sdf_values(mesh, sdf);
  std::vector<double> values;
  for (Mesh::Face_index f : mesh.faces()) values.push_back(sdf[f]);
  // Fewer distinct diameters than clusters (the flat ellipsoid ellipe0.003.off of CGAL's data) leave
  // the clustering's start nothing to pick, and it recurses until the stack runs out.
  if (Cut::distinct_values(values) < LIBRARY_DEFAULT_CLUSTERS) return std::nullopt;
  CGAL::segmentation_from_sdf_values(mesh, sdf, segment);
  std::vector<std::size_t> label;
  // Walks the faces in the mesh's own order, so label i belongs to the i-th face.
  for (Mesh::Face_index f : mesh.faces()) label.push_back(segment[f]);
  return Util::piece_shapes(Util::triangles_of_surface(mesh, label));
}
