#pragma once
// Small scenes built in memory, and helpers shared by the test programs.

#include <memory>
#include <string>
#include <vector>

#include <assimp/scene.h>

typedef std::vector<std::vector<unsigned int>> FaceList;

aiMesh* make_mesh(const std::vector<aiVector3D>& vertices, const FaceList& faces);
// A closed box of 12 triangles over 8 shared corners, faces wound outwards.
aiMesh* box_mesh(const aiVector3D& min, const aiVector3D& max);
aiNode* make_node(const char* name, const std::vector<unsigned int>& meshes,
                  const aiMatrix4x4& transform = aiMatrix4x4());
aiNode* add_child(aiNode* parent, aiNode* child);
// Owns the meshes and nodes; every mesh uses the one default material.
std::unique_ptr<aiScene> make_scene(aiNode* root, const std::vector<aiMesh*>& meshes);

aiMatrix4x4 translation(float x, float y, float z);

// Closed shapes, faces wound outwards.
aiMesh* icosahedron();
// An icosahedron whose faces are split in four `times` times, pushed out onto a sphere about
// `centre`.
aiMesh* sphere(int times, float radius, const aiVector3D& centre);
// A torus about z of n x m quads, each split in two: radius 2, tube radius 0.6.
aiMesh* torus(unsigned int n, unsigned int m);
// A capsule along z: a cylinder of radius 1 and the given length between two half-spheres, in
// rings of `around` quads, each split in two, about as long as they are wide. Returns the
// spacing of the cylinder's rings through `spacing`.
aiMesh* capsule(float length, unsigned int around, float* spacing = nullptr);
// A thick tube along z from -1 to 1: walls of radius 1 and `inner` in rings of `around` quads, each
// split in two, closed by flat rings at both ends.
aiMesh* thick_tube(unsigned int around, float inner = 0.5f);
// A hemispherical bowl, open side up, of outer radius 1 and inner radius `inner`, in `down` bands
// from its rim to each pole, each of `around` quads split in two but the last, of triangles round
// the pole, with a flat ring for its rim.
aiMesh* bowl(unsigned int around, unsigned int down, float inner);
// A U of unit squares, three wide and four high, its arms one square thick: its outline, run round
// anticlockwise seen from above, every corner of its squares on it. No point inside sees all of it.
const std::vector<std::pair<int, int>>& u_section();
// A prism along z from -1 to 1 in `rings` equal steps, whose section is the U.
aiMesh* u_prism(unsigned int rings);

// A fresh directory under the build tree, for files a test writes.
std::string scratch_dir(const std::string& name);
void write_file(const std::string& path, const std::string& content);
