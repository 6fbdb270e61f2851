/*
 * Builds small meshes and scenes on the heap for tests, along with scratch directories and files
 * for them. The shape builders compute a vertex list and a face list with plain index arithmetic,
 * and hand both to make_mesh, which copies them into arrays of the mesh's own. Meshes and nodes
 * are bare pointers that belong to the caller until make_scene puts them under a scene, which then
 * frees them. Neighbouring faces use the same vertex indices, so the closed shapes are closed by
 * index and not just by position. Linking this code in also registers a clean-up that runs after
 * the last test.
 */
#include "fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include <assimp/material.h>
#include <gtest/gtest.h>

#include "shell/state.h"

// The arrays come from new[] because aiMesh's destructor releases them with delete[]. Indices are
// copied unchecked, so each must be below the number of vertices. The mesh is marked as triangles
// whatever the faces hold, so callers should pass three indices per face.
aiMesh* make_mesh(const std::vector<aiVector3D>& vertices, const FaceList& faces)
{
  aiMesh* mesh = new aiMesh;
  mesh->mNumVertices = static_cast<unsigned int>(vertices.size());
  mesh->mVertices = new aiVector3D[vertices.size()];
  std::copy(vertices.begin(), vertices.end(), mesh->mVertices);
  mesh->mNumFaces = static_cast<unsigned int>(faces.size());
  mesh->mFaces = new aiFace[faces.size()];
  for (size_t f = 0; f < faces.size(); ++f) {
    mesh->mFaces[f].mNumIndices = static_cast<unsigned int>(faces[f].size());
    mesh->mFaces[f].mIndices = new unsigned int[faces[f].size()];
    std::copy(faces[f].begin(), faces[f].end(), mesh->mFaces[f].mIndices);
  }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  return mesh;
}

aiMesh* box_mesh(const aiVector3D& a, const aiVector3D& b)
{
  // Corners 0 to 3 run round the side at a.z, and corner k + 4 lies opposite corner k at b.z. The
  // winding below counts on a being the lower corner on each axis; swapping a single axis would
  // turn the faces inwards.
  const std::vector<aiVector3D> corners = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                           {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
  const FaceList faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
  return make_mesh(corners, faces);
}

aiNode* make_node(const char* name, const std::vector<unsigned int>& meshes, const aiMatrix4x4& transform)
{
  aiNode* node = new aiNode(name);
  node->mTransformation = transform;
  node->mNumMeshes = static_cast<unsigned int>(meshes.size());
  if (!meshes.empty()) {
    node->mMeshes = new unsigned int[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), node->mMeshes);
  }
  return node;
}

// addChildren also sets the child's parent, and the parent's destructor frees the child from then
// on. Returning the child lets a deeper branch be built from the result.
aiNode* add_child(aiNode* parent, aiNode* child)
{
  parent->addChildren(1, &child);
  return child;
}

// The scene's destructor deletes the root with its nodes, the meshes and the material, so a mesh
// may be listed only once and must not belong to another scene. A new mesh has material index 0,
// which is why one material is enough.
std::unique_ptr<aiScene> make_scene(aiNode* root, const std::vector<aiMesh*>& meshes)
{
  std::unique_ptr<aiScene> scene(new aiScene);
  scene->mRootNode = root;
  scene->mNumMeshes = static_cast<unsigned int>(meshes.size());
  scene->mMeshes = new aiMesh*[meshes.size()];
  std::copy(meshes.begin(), meshes.end(), scene->mMeshes);
  scene->mNumMaterials = 1;
  scene->mMaterials = new aiMaterial* [1] { new aiMaterial };
  return scene;
}

aiMatrix4x4 translation(float x, float y, float z)
{
  aiMatrix4x4 m;
  return aiMatrix4x4::Translation(aiVector3D(x, y, z), m);
}

// Whatever an earlier run left under this name is deleted, so tests that may run at the same time
// need different names. A failing command aborts the whole program, as no test could go on without
// its directory.
std::string scratch_dir(const std::string& name)
{
  const std::string dir = std::string(SCRATCH_ROOT) + "/" + name;
  const std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  if (std::system(command.c_str()) != 0) std::abort();
  return dir;
}

void write_file(const std::string& path, const std::string& content)
{
  // Binary mode keeps the bytes as given. The temporary stream is closed at the end of the
  // statement, so the file can be read as soon as this returns.
  std::ofstream(path, std::ios::binary) << content;
}

namespace {

// The pieces the last test built are freed once every test has run, so that a leak checker
// reports only what the game itself loses.
class FreeThePieces : public ::testing::Environment {
 public:
  void TearDown() override { reset_game(); }
};

// The variable is there for its initialiser, which registers the environment during static
// initialisation, so that no main has to do it. The test framework takes ownership of the object
// and deletes it.
const ::testing::Environment* const free_the_pieces = ::testing::AddGlobalTestEnvironment(new FreeThePieces);

}  // namespace

aiMesh* icosahedron()
{
  // The golden ratio, about 1.618, makes all edges equally long, namely 2. The corners then lie
  // about 1.902 from the origin, not 1.
  const float t = (1 + std::sqrt(5.0f)) / 2;
  return make_mesh({{-1, t, 0},
                    {1, t, 0},
                    {-1, -t, 0},
                    {1, -t, 0},
                    {0, -1, t},
                    {0, 1, t},
                    {0, -1, -t},
                    {0, 1, -t},
                    {t, 0, -1},
                    {t, 0, 1},
                    {-t, 0, -1},
                    {-t, 0, 1}},
                   {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                    {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}});
}

aiMesh* sphere(int times, float radius, const aiVector3D& centre)
{
  aiMesh* ico = icosahedron();
  std::vector<aiVector3D> vertices(ico->mVertices, ico->mVertices + ico->mNumVertices);
  FaceList faces;
  for (unsigned int f = 0; f < ico->mNumFaces; ++f)
    faces.push_back(std::vector<unsigned int>(ico->mFaces[f].mIndices, ico->mFaces[f].mIndices + 3));
  delete ico;
  for (int t = 0; t < times; ++t) {
    // Maps an edge, its lower index first, to the vertex at its middle. The two faces at an edge
    // walk it in opposite directions, and the sorted key gives both the same vertex; without it
    // the surface would come apart along the edge. One round takes 12 vertices and 20 faces to 42
    // and 80, the next to 162 and 320.
    std::map<std::pair<unsigned int, unsigned int>, unsigned int> middle;
    const auto mid = [&](unsigned int a, unsigned int b) {
      const auto key = std::minmax(a, b);
      const auto found = middle.find(key);
      if (found != middle.end()) return found->second;
      vertices.push_back((vertices[a] + vertices[b]) * 0.5f);
      return middle[key] = static_cast<unsigned int>(vertices.size() - 1);
    };
    FaceList finer;
    for (const auto& f : faces) {
      const unsigned int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
      // Three corner triangles and the middle one, each wound like the face they replace.
      finer.insert(finer.end(), {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}});
    }
    faces = finer;
  }
  // The middles have stayed on the flat faces until now. Normalising works from the origin, so the
  // centre has to be added last.
  for (aiVector3D& v : vertices) v = v.Normalize() * radius + centre;
  return make_mesh(vertices, faces);
}

aiMesh* torus(unsigned int n, unsigned int m)
{
  std::vector<aiVector3D> vertices;
  FaceList faces;
  for (unsigned int i = 0; i < n; ++i) {
    for (unsigned int j = 0; j < m; ++j) {
      const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
      vertices.emplace_back(static_cast<float>((2 + 0.6 * std::cos(v)) * std::cos(u)),
                            static_cast<float>((2 + 0.6 * std::cos(v)) * std::sin(u)),
                            static_cast<float>(0.6 * std::sin(v)));
      // Vertex (i, j) has index i * m + j, and both directions wrap round. With n = 4 and m = 3,
      // the last quad, i = 3 and j = 2, has a = 11, b = 2, c = 0 and d = 9. Some of these vertices
      // are added only in later turns, which is fine as the mesh is made after the loops. Both
      // counts must be at least 3, or quads would collapse or lie on each other.
      const unsigned int a = i * m + j, b = ((i + 1) % n) * m + j, c = ((i + 1) % n) * m + (j + 1) % m,
                         d = i * m + (j + 1) % m;
      faces.push_back({a, b, c});
      faces.push_back({a, c, d});
    }
  }
  return make_mesh(vertices, faces);
}

aiMesh* capsule(float length, unsigned int around, float* spacing)
{
  // The angle between neighbours on a ring, and at radius 1 also the width of a quad along the
  // arc.
  const float step = static_cast<float>(2 * M_PI / around);
  std::vector<std::pair<float, float>> rings;  // radius, height; the poles are not rings
  // A quarter circle in steps of about the same angle. `around` must be at least 4: with no cap
  // rings, the unsigned countdown for the upper cap would start from a huge number.
  const unsigned int cap_rings = around / 4;
  // Starts at 1 because 0 is the pole, and stops short of cap_rings because that ring is the
  // cylinder's own end.
  for (unsigned int k = 1; k < cap_rings; ++k) {
    const float a = static_cast<float>(M_PI / 2) * k / cap_rings;
    rings.emplace_back(std::sin(a), -length / 2 - std::cos(a));
  }
  // Must come out as at least 1, since it divides below, so the length has to be at least half a
  // step. With around = 24 and length = 2, the step is about 0.262 and 2 / 0.262 rounds to 8,
  // giving 9 rings spaced 0.25 apart.
  const unsigned int cylinder_rings = static_cast<unsigned int>(std::round(length / step));
  for (unsigned int k = 0; k <= cylinder_rings; ++k)
    rings.emplace_back(1.0f, -length / 2 + length * k / cylinder_rings);
  for (unsigned int k = cap_rings - 1; k >= 1; --k) {
    const float a = static_cast<float>(M_PI / 2) * k / cap_rings;
    rings.emplace_back(std::sin(a), length / 2 + std::cos(a));
  }
  if (spacing) *spacing = length / cylinder_rings;
  std::vector<aiVector3D> vertices{{0, 0, -length / 2 - 1}, {0, 0, length / 2 + 1}};
  for (const auto& [r, z] : rings) {
    for (unsigned int j = 0; j < around; ++j) {
      vertices.emplace_back(r * std::cos(step * j), r * std::sin(step * j), z);
    }
  }
  // Skips the two poles, vertices 0 and 1, and wraps j, so that callers can pass j + 1 at the
  // seam.
  const auto at = [around](std::size_t ring, unsigned int j) {
    return static_cast<unsigned int>(2 + ring * around + j % around);
  };
  FaceList faces;
  for (unsigned int j = 0; j < around; ++j) {
    faces.push_back({0, at(0, j + 1), at(0, j)});
    faces.push_back({1, at(rings.size() - 1, j), at(rings.size() - 1, j + 1)});
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
      faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  }
  return make_mesh(vertices, faces);
}

aiMesh* thick_tube(unsigned int around, float inner)
{
  // Its section, radius and height, run round so that the faces are wound outwards: up the outer
  // wall, in across the top, down the inner wall and out across the bottom.
  const int up = 8, across = 2;
  // Each run leaves out its end point, which the next run adds as its first, so no corner of the
  // section is doubled. That makes 8 + 2 + 8 + 2 = 20 rings. `inner` must lie between 0 and 1,
  // both excluded, for the wall to have a thickness and the hole a width.
  std::vector<std::pair<float, float>> section;
  for (int k = 0; k < up; ++k) section.emplace_back(1.0f, -1.0f + 2.0f * k / up);
  for (int k = 0; k < across; ++k) section.emplace_back(1.0f - (1.0f - inner) * k / across, 1.0f);
  for (int k = 0; k < up; ++k) section.emplace_back(inner, 1.0f - 2.0f * k / up);
  for (int k = 0; k < across; ++k) section.emplace_back(inner + (1.0f - inner) * k / across, -1.0f);
  const float step = static_cast<float>(2 * M_PI / around);
  std::vector<aiVector3D> vertices;
  for (const auto& [r, z] : section) {
    for (unsigned int j = 0; j < around; ++j) vertices.emplace_back(r * std::cos(step * j), r * std::sin(step * j), z);
  }
  // The ring wraps as well, joining the last ring of the bottom to the first of the outer wall,
  // which closes the solid.
  const auto at = [&](std::size_t ring, unsigned int j) {
    return static_cast<unsigned int>((ring % section.size()) * around + j % around);
  };
  FaceList faces;
  for (std::size_t i = 0; i < section.size(); ++i) {
    for (unsigned int j = 0; j < around; ++j) {
      faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  }
  return make_mesh(vertices, faces);
}

aiMesh* bowl(unsigned int around, unsigned int down, float inner)
{
  std::vector<aiVector3D> vertices;
  // Per skin, its rings from the rim down, the pole a ring of one point.
  const auto skin = [&](float radius) {
    std::vector<std::vector<unsigned int>> rings;
    for (unsigned int k = 0; k <= down; ++k) {
      const double below = M_PI / 2 * k / down;
      rings.emplace_back();
      // The last ring gets a single vertex, so that the triangles round the pole share it.
      for (unsigned int j = 0; j < (k == down ? 1 : around); ++j) {
        const double a = 2 * M_PI * j / around;
        rings.back().push_back(static_cast<unsigned int>(vertices.size()));
        vertices.emplace_back(static_cast<float>(radius * std::cos(below) * std::cos(a)),
                              static_cast<float>(radius * std::cos(below) * std::sin(a)),
                              static_cast<float>(-radius * std::sin(below)));
      }
    }
    return rings;
  };
  const auto outer = skin(1), within = skin(inner);
  FaceList faces;
  // The triangles between two rings, the upper one given first, wound one way where `outwards` and
  // the other way otherwise: so, on the outer skin and the rim, and reversed on the inner skin,
  // they all face out of the solid.
  const auto band = [&](const std::vector<unsigned int>& upper, const std::vector<unsigned int>& lower, bool outwards) {
    for (unsigned int j = 0; j < around; ++j) {
      const unsigned int next = (j + 1) % around;
      // Against a ring of one point a quad shrinks to this one triangle; the second would use the
      // pole twice.
      std::vector<FaceList::value_type> two{{upper[j], lower[lower.size() == 1 ? 0 : next], upper[next]}};
      if (lower.size() > 1) two.push_back({upper[j], lower[j], lower[next]});
      for (auto& t : two) {
        if (!outwards) std::swap(t[1], t[2]);
        faces.push_back(t);
      }
    }
  };
  for (unsigned int k = 0; k < down; ++k) {
    band(outer[k], outer[k + 1], true);
    band(within[k], within[k + 1], false);
  }
  // The rim reuses the top ring of both skins, so no vertices are added. Taking the inner ring as
  // the upper one makes these faces look up.
  band(within[0], outer[0], true);
  return make_mesh(vertices, faces);
}

const std::vector<std::pair<int, int>>& u_section()
{
  // Points are one unit apart even along straight sides, so that the end squares of u_prism meet
  // its walls corner to corner.
  static const std::vector<std::pair<int, int>> outline{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3},
                                                        {3, 4}, {2, 4}, {2, 3}, {2, 2}, {2, 1}, {1, 1}, {1, 2},
                                                        {1, 3}, {1, 4}, {0, 4}, {0, 3}, {0, 2}, {0, 1}};
  return outline;
}

aiMesh* u_prism(unsigned int rings)
{
  const std::vector<std::pair<int, int>>& outline = u_section();
  const std::vector<std::pair<int, int>> squares{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2},
                                                 {0, 3}, {2, 1}, {2, 2}, {2, 3}};
  const auto n = static_cast<unsigned int>(outline.size());
  std::vector<aiVector3D> vertices;
  for (unsigned int r = 0; r <= rings; ++r) {
    for (const auto& [x, y] : outline) vertices.emplace_back(x, y, -1.0f + 2.0f * r / rings);
  }
  FaceList faces;
  for (unsigned int r = 0; r < rings; ++r) {
    for (unsigned int k = 0; k < n; ++k) {
      const unsigned int a = r * n + k, b = r * n + (k + 1) % n;
      faces.push_back({a, b, b + n});
      faces.push_back({a, b + n, a + n});
    }
  }
  // Finds a section corner's vertex in a given layer of n = 20. With 4 rings, (1, 1) is outline
  // point 12, so at the top it is 4 * 20 + 12 = 92. The point must be on the outline, or the index
  // would run on into the next layer.
  const auto corner = [&](int x, int y, unsigned int ring) {
    const auto at = std::find(outline.begin(), outline.end(), std::make_pair(x, y));
    return ring * n + static_cast<unsigned int>(at - outline.begin());
  };
  for (const auto& [x, y] : squares) {
    const unsigned int top = rings;
    faces.push_back({corner(x, y, top), corner(x + 1, y, top), corner(x + 1, y + 1, top)});
    faces.push_back({corner(x, y, top), corner(x + 1, y + 1, top), corner(x, y + 1, top)});
    // The bottom pair swaps its last two corners against the top pair, so that it faces down.
    faces.push_back({corner(x, y, 0), corner(x + 1, y + 1, 0), corner(x + 1, y, 0)});
    faces.push_back({corner(x, y, 0), corner(x, y + 1, 0), corner(x + 1, y + 1, 0)});
  }
  return make_mesh(vertices, faces);
}
