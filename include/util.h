#pragma once
// Shared geometry types and the helpers that the game's files call.

#include <functional>
#include <string>

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <GL/gl.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "arcball/cgalUtil.h"

typedef CGAL::Simple_cartesian<double> Kernel;
typedef Kernel::Point_2 Point2;
typedef Kernel::Point_3 Point3;
typedef Kernel::Vector_3 Vector3;
typedef CGAL::Surface_mesh<Point3> Mesh;
typedef Rotation_3<Kernel> Rotation3;

namespace Util {

// How every model is imported: the library's "target realtime, max quality" preset (triangles,
// one primitive kind per mesh, smooth normals where they are missing, shared meshes found), but
// a mesh of a million triangles or more stays whole: the cut takes the first mesh, and a split
// one would be cut in part.
constexpr unsigned int IMPORT_FLAGS = aiProcessPreset_TargetRealtime_MaxQuality & ~aiProcess_SplitLargeMeshes;

// Runs work(begin, end) over [0, count) split into one range per core, each on a thread of its
// own, and returns when all are done; rethrows the first exception any of them threw.
void on_all_cores(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work);

// Uniform in [left, right], both included, from rand(); start-up seeds it once.
float random(float left, float right);
// Right-handed cross product in single precision.
aiVector3D cross(const aiVector3D& v1, const aiVector3D& v2);
float to_degree(float radian);
float to_radian(float degree);
// `v` turned by `angle` degrees about the unit vector `axis`.
aiVector3D rotate(float angle, const aiVector3D& v, const aiVector3D& axis);

// Imports the model file and loads every diffuse texture its materials name (needs a GL
// context). Null when the file cannot be imported; ends the process when a texture cannot
// be loaded.
const aiScene* loadasset(const char* path);
// The box of every vertex of every mesh in the scene graph, in world coordinates.
void get_bounding_box(const aiScene* scene, aiVector3D* min, aiVector3D* max);
// Grows the box by the face corners of `nd`'s own meshes, placed by *trafo × nd's own matrix.
// *trafo holds the parent's world transformation on entry and again on return.
void get_bounding_box_for_node(const aiScene* scene, const aiNode* nd, aiVector3D* vmin, aiVector3D* vmax,
                               aiMatrix4x4* trafo);
// World units per scene unit: one over the largest extent of the scene's box; 0 when that
// extent is not a positive finite number (no vertex, a single point).
float scene_scale(const aiScene* scene);

// Binds the material's texture (or none) and sets its colours, shininess and fill mode. Both
// sides of every face are drawn, whatever the material says.
void apply_material(const aiMaterial* mtl);

// The stencil value, 0 to 255, at window pixel (x, y), origin at the bottom-left.
int inspect(int x, int y);

// Cuts the first triangle mesh of `scene` into segments, one mesh and one node per segment.
// The result shares the source's arrays, so the source must outlive it; the game keeps it until
// the process ends, and release_cut frees what is its own.
// Prints "Number of segments: N". Throws "No Mesh Found" when there is no mesh to cut.
aiScene* cut(const aiScene* scene, int level);
// Frees a scene that cut returned, leaving the source's arrays alone.
void release_cut(aiScene* cut);
// A cap that closes a cut's piece: a mesh of the scene that is no part of the model's surface.
bool is_cap(const aiScene* scene, const aiMesh* mesh);
// Seconds the last cut spent computing shape diameters, segmenting them, closing the pieces, and
// in all.
struct CutTimes {
  double sdf = 0;
  double segmentation = 0;
  double caps = 0;  // closing the pieces
  double total = 0;
  std::size_t segmented_faces = 0;  // faces the library worked on: the surface's, or its copy's
};
const CutTimes& last_cut_times();
// The surface the cut works on: the mesh's triangles of some area, corners welded by position,
// less those that would not keep it manifold.
Mesh surface_of(const aiMesh* source);
// The library's shape diameter of every face (smoothed and normalised, as its sdf_values gives
// them), computed on every core.
void sdf_values_on_all_cores(const Mesh& mesh, Mesh::Property_map<Mesh::Face_index, double> sdf, double cone_angle,
                             std::size_t rays);

}  // namespace Util
