#include "fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <assimp/material.h>
#include <gtest/gtest.h>

#include "game.h"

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

aiNode* add_child(aiNode* parent, aiNode* child)
{
  parent->addChildren(1, &child);
  return child;
}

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

std::string scratch_dir(const std::string& name)
{
  const std::string dir = std::string(SCRATCH_ROOT) + "/" + name;
  const std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  if (std::system(command.c_str()) != 0) std::abort();
  return dir;
}

void write_file(const std::string& path, const std::string& content)
{
  std::ofstream(path, std::ios::binary) << content;
}

namespace {

// The pieces the last test built are freed once every test has run, so that a leak checker
// reports only what the game itself loses.
class FreeThePieces : public ::testing::Environment {
 public:
  void TearDown() override { reset_game(); }
};

const ::testing::Environment* const free_the_pieces = ::testing::AddGlobalTestEnvironment(new FreeThePieces);

}  // namespace
