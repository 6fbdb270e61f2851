// Shape diameters computed on every core against the library's own single-threaded call.

#include <gtest/gtest.h>

#include <CGAL/mesh_segmentation.h>
#include <assimp/cimport.h>

#include "cut/segmentation.h"
#include "fixtures.h"
#include "import/import.h"
#include "surface.h"

namespace {

// Runs the library's call and the multi-core one on the same mesh with the same angle and ray
// count, and demands exactly equal values for every face, so sharing out the work must not change
// even the rounding.
TEST(ShapeDiameters, EveryCoreGivesExactlyTheLibrarysValues)
{
  const aiScene* figure = aiImportFile((std::string(ASSETS) + "/figure.obj").c_str(), Util::IMPORT_FLAGS);
  ASSERT_NE(figure, nullptr);
  Mesh mesh = Util::surface_of(figure->mMeshes[0]);
  aiReleaseImport(figure);
  ASSERT_GT(mesh.number_of_faces(), 8000u);
  for (std::size_t rays : {6u, 25u}) {
    auto library = mesh.add_property_map<Mesh::Face_index, double>("f:library", 0).first;
    auto ours = mesh.add_property_map<Mesh::Face_index, double>("f:ours", 0).first;
    CGAL::sdf_values(mesh, library, 2.0943951023931953, rays, true);
    Util::sdf_values_on_all_cores(mesh, ours, 2.0943951023931953, rays);
    std::size_t differ = 0;
    for (Mesh::Face_index f : mesh.faces()) differ += library[f] == ours[f] ? 0 : 1;
    EXPECT_EQ(differ, 0u) << rays << " rays";
    // Adding a map under a name already in use returns the old one with its old values, so both
    // are removed before the next round.
    mesh.remove_property_map(library);
    mesh.remove_property_map(ours);
  }
}

}  // namespace
