// Assembling the scene of a cut's pieces, and taking it apart again.

#include "cut/piece_scene.h"

#include <cmath>
#include <cstring>
#include <map>

#include <assimp/material.h>

#include "util/cap_material.h"
#include "util/scene_graph.h"

namespace Cut {

namespace {

// The inside of a model: a light sand colour, or a light mint on a model whose own colour is
// close to sand. Neither is near the background, the boxes' cyan, magenta and yellow, or white.
const aiColor3D SAND(1.0f, 0.85f, 0.55f);
const aiColor3D MINT(0.7f, 0.95f, 0.8f);
const float TOO_CLOSE = 0.25f;
// What the material functions take for a material that names no diffuse colour.
const aiColor3D DEFAULT_DIFFUSE(0.8f, 0.8f, 0.8f);

float distance(const aiColor3D& a, const aiColor3D& b)
{
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

aiColor3D cut_face_colour(const aiMaterial* surface)
{
  aiColor3D diffuse = DEFAULT_DIFFUSE;
  if (surface) surface->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
  return distance(diffuse, SAND) < TOO_CLOSE ? MINT : SAND;
}

// Matte: no specular colour, so the material functions give it no shine. Half of its colour
// glows of itself, so that a cut face turned from the light still reads as sand, not as a dark
// olive, and one facing the light is the colour itself.
aiMaterial* cut_face_material(const aiColor3D& colour)
{
  aiMaterial* material = new aiMaterial;
  const aiString name("cut face");
  material->AddProperty(&name, AI_MATKEY_NAME);
  const aiColor3D diffuse = colour * 0.5f, glow = colour * 0.45f, ambient = colour * 0.4f;
  material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  material->AddProperty(&glow, 1, AI_MATKEY_COLOR_EMISSIVE);
  material->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);
  Util::mark_as_cap(material);
  return material;
}

aiMesh* segment_mesh(const aiMesh* source, const std::vector<unsigned int>& faces)
{
  aiMesh* mesh = new aiMesh;
  // Shallow copy: the segment shares every array of the source mesh but the faces.
  std::memcpy(static_cast<void*>(mesh), static_cast<const void*>(source), sizeof(aiMesh));
  mesh->mNumFaces = static_cast<unsigned int>(faces.size());
  mesh->mFaces = new aiFace[faces.size()];
  for (std::size_t j = 0; j < faces.size(); ++j) mesh->mFaces[j] = source->mFaces[faces[j]];
  return mesh;
}

// Frees the segment's own faces only: its other arrays belong to the source mesh.
void release_segment_mesh(aiMesh* mesh)
{
  aiFace* faces = mesh->mFaces;
  const unsigned int count = mesh->mNumFaces;
  std::memset(static_cast<void*>(mesh), 0, sizeof(aiMesh));
  mesh->mFaces = faces;
  mesh->mNumFaces = count;
  delete mesh;
}

aiVector3D to_vector(const Point3& p)
{
  return aiVector3D(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z()));
}

// The caps over corners of their own, shared where they coincide, with normals averaged over the
// triangles around each corner so that a curved cap shades smoothly.
aiMesh* cap_mesh(const std::vector<CapTriangle>& triangles, unsigned int material)
{
  std::map<Point3, unsigned int> corner;
  std::vector<Point3> points;
  std::vector<Vector3> normals;
  aiMesh* mesh = new aiMesh;
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mMaterialIndex = material;
  mesh->mNumFaces = static_cast<unsigned int>(triangles.size());
  mesh->mFaces = new aiFace[triangles.size()];
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    const CapTriangle& triangle = triangles[t];
    // Twice the area, along the normal: larger triangles weigh more.
    const Vector3 normal = CGAL::cross_product(triangle[1] - triangle[0], triangle[2] - triangle[0]);
    aiFace& face = mesh->mFaces[t];
    face.mNumIndices = 3;
    face.mIndices = new unsigned int[3];
    for (int k = 0; k < 3; ++k) {
      const auto [it, added] = corner.emplace(triangle[k], static_cast<unsigned int>(points.size()));
      if (added) {
        points.push_back(triangle[k]);
        normals.push_back(Vector3(0, 0, 0));
      }
      normals[it->second] = normals[it->second] + normal;
      face.mIndices[k] = it->second;
    }
  }
  mesh->mNumVertices = static_cast<unsigned int>(points.size());
  mesh->mVertices = new aiVector3D[points.size()];
  mesh->mNormals = new aiVector3D[points.size()];
  for (std::size_t v = 0; v < points.size(); ++v) {
    mesh->mVertices[v] = to_vector(points[v]);
    mesh->mNormals[v] = to_vector(CGAL::ORIGIN + normals[v]).NormalizeSafe();
  }
  return mesh;
}

aiNode* piece_node(aiNode* root, const std::vector<unsigned int>& meshes)
{
  aiNode* node = new aiNode;
  node->mParent = root;
  node->mNumMeshes = static_cast<unsigned int>(meshes.size());
  node->mMeshes = new unsigned int[meshes.size()];
  std::copy(meshes.begin(), meshes.end(), node->mMeshes);
  return node;
}

// The source's materials and the cut face's after them.
void add_cut_face_material(aiScene* scene, const aiScene* source_scene, const aiMesh* source)
{
  scene->mNumMaterials = source_scene->mNumMaterials + 1;
  scene->mMaterials = new aiMaterial*[scene->mNumMaterials];
  std::copy(source_scene->mMaterials, source_scene->mMaterials + source_scene->mNumMaterials, scene->mMaterials);
  const aiMaterial* surface =
      source->mMaterialIndex < source_scene->mNumMaterials ? source_scene->mMaterials[source->mMaterialIndex] : nullptr;
  scene->mMaterials[source_scene->mNumMaterials] = cut_face_material(cut_face_colour(surface));
}

// Where the scene's nodes put the mesh: the product of the transformations from the root down to
// the first node that draws it, that node's own included; the identity when no node draws it.
aiMatrix4x4 placement_of(const aiScene* scene, const aiMesh* mesh)
{
  aiMatrix4x4 placement;
  Util::walk_nodes(scene, [&](const aiNode* node, const aiMatrix4x4& above) {
    for (unsigned int k = 0; k < node->mNumMeshes; ++k) {
      if (scene->mMeshes[node->mMeshes[k]] != mesh) continue;
      placement = above * node->mTransformation;
      return false;
    }
    return true;
  });
  return placement;
}

}  // namespace

aiScene* piece_scene(const aiScene* source_scene, const aiMesh* source, const std::vector<std::size_t>& face_piece,
                     const std::vector<std::vector<CapTriangle>>& caps)
{
  const std::size_t count = caps.size();
  std::vector<std::vector<unsigned int>> faces(count);
  for (unsigned int f = 0; f < face_piece.size(); ++f) faces[face_piece[f]].push_back(f);
  aiScene* result = new aiScene;
  // The scene keeps the private record it was made with, so that it can be released whole.
  void* own = result->mPrivate;
  std::memcpy(static_cast<void*>(result), static_cast<const void*>(source_scene), sizeof(aiScene));
  result->mPrivate = own;
  add_cut_face_material(result, source_scene, source);
  const unsigned int cut_face = result->mNumMaterials - 1;
  std::vector<aiMesh*> meshes;
  for (std::size_t i = 0; i < count; ++i) meshes.push_back(segment_mesh(source, faces[i]));
  aiNode* root = new aiNode;
  result->mRootNode = root;
  // The pieces stand where the model stood.
  root->mTransformation = placement_of(source_scene, source);
  root->mNumChildren = static_cast<unsigned int>(count);
  root->mChildren = new aiNode*[count];
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<unsigned int> drawn{static_cast<unsigned int>(i)};
    if (!caps[i].empty()) {
      drawn.push_back(static_cast<unsigned int>(meshes.size()));
      meshes.push_back(cap_mesh(caps[i], cut_face));
    }
    root->mChildren[i] = piece_node(root, drawn);
  }
  result->mNumMeshes = static_cast<unsigned int>(meshes.size());
  result->mMeshes = new aiMesh*[meshes.size()];
  std::copy(meshes.begin(), meshes.end(), result->mMeshes);
  return result;
}

void release_piece_scene(aiScene* scene)
{
  for (unsigned int i = 0; i < scene->mNumMeshes; ++i) {
    aiMesh* mesh = scene->mMeshes[i];
    if (Util::is_cap(scene, mesh)) {
      delete mesh;
    } else {
      release_segment_mesh(mesh);
    }
  }
  delete[] scene->mMeshes;
  delete scene->mMaterials[scene->mNumMaterials - 1];
  delete[] scene->mMaterials;
  // What is left of the scene's own is its node tree and private record.
  aiNode* root = scene->mRootNode;
  void* own = scene->mPrivate;
  std::memset(static_cast<void*>(scene), 0, sizeof(aiScene));
  scene->mRootNode = root;
  scene->mPrivate = own;
  delete scene;
}

}  // namespace Cut
