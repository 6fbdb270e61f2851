/*
 * Generates the benchmark's test models in memory and writes them out as OBJ files. One bumpy
 * closed blob, sized by a triangle count, is the source of them all: it can be saved as it is,
 * split into pieces that share its vertex arrays, or repeated in a grid of textured parts. The
 * in-memory scenes are built by hand in assimp's layout, with one child node per mesh under the
 * root. The OBJ writers read only a scene's first mesh and expect triangles.
 */
#include "shapes.h"

#include <array>
#include <cmath>
#include <fstream>
#include <vector>

namespace {

// Takes ownership of the meshes: assimp's scene destructor deletes its meshes, nodes and
// materials.
aiScene* scene_of(std::vector<aiMesh*> meshes)
{
  aiScene* scene = new aiScene;
  scene->mRootNode = new aiNode("root");
  scene->mNumMeshes = static_cast<unsigned int>(meshes.size());
  scene->mMeshes = new aiMesh*[meshes.size()];
  std::vector<aiNode*> children;
  for (unsigned int i = 0; i < meshes.size(); ++i) {
    scene->mMeshes[i] = meshes[i];
    aiNode* node = new aiNode("piece");
    node->mNumMeshes = 1;
    // Each node refers to one mesh by its index in the scene, so node i draws mesh i.
    node->mMeshes = new unsigned int[1]{i};
    children.push_back(node);
  }
  scene->mRootNode->addChildren(static_cast<unsigned int>(children.size()), children.data());
  scene->mNumMaterials = 1;
  // Meshes have material index 0 unless told otherwise, so the scene needs one material for that
  // index to be valid.
  scene->mMaterials = new aiMaterial* [1] { new aiMaterial };
  return scene;
}

void set_face(aiFace& face, unsigned int a, unsigned int b, unsigned int c)
{
  face.mNumIndices = 3;
  face.mIndices = new unsigned int[3]{a, b, c};
}

}  // namespace

// The result has 2 * segments * (rings - 1) triangles, which can fall short of the request: 20000
// gives 141 segments and 71 rings, so 19740 triangles, while 10000 gives 100 and 51, so exactly
// 10000.
aiScene* blob_scene(unsigned int triangles)
{
  // rings x segments quads between the poles, two fans at the poles.
  const unsigned int segments = static_cast<unsigned int>(std::sqrt(triangles));
  const unsigned int rings = triangles / (2 * segments) + 1;
  aiMesh* mesh = new aiMesh;
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  // The rings between the poles hold `segments` vertices each, and each pole is a single vertex:
  // the north is index 0, the south the last.
  mesh->mNumVertices = (rings - 1) * segments + 2;
  mesh->mVertices = new aiVector3D[mesh->mNumVertices];
  mesh->mNormals = new aiVector3D[mesh->mNumVertices];
  // Valid for rings 1 to rings - 1 only, as the poles lie outside the pattern. The remainder
  // closes the seam: with 100 segments, s = 100 gives the same vertex as s = 0, so no vertex is
  // doubled there.
  auto ring_vertex = [segments](unsigned int ring, unsigned int s) { return 1 + (ring - 1) * segments + s % segments; };
  const unsigned int south = mesh->mNumVertices - 1;
  for (unsigned int ring = 0; ring <= rings; ++ring) {
    const double theta = M_PI * ring / rings;
    for (unsigned int s = 0; s < segments; ++s) {
      const double phi = 2 * M_PI * s / segments;
      // The radius stays between 0.5 and 1.5, so every vertex lies out along its own direction
      // from the centre and the surface does not fold over itself.
      const double r = 1 + 0.35 * std::sin(3 * theta) * std::cos(2 * phi) + 0.15 * std::sin(5 * phi);
      const aiVector3D p(static_cast<float>(r * std::sin(theta) * std::cos(phi)),
                         static_cast<float>(r * std::cos(theta)),
                         static_cast<float>(r * std::sin(theta) * std::sin(phi)));
      // On the first and last ring every s lands on the same pole vertex, and the last one written
      // stays.
      const unsigned int index = ring == 0 ? 0 : ring == rings ? south : ring_vertex(ring, s);
      mesh->mVertices[index] = p;
      // The direction from the centre stands in for the normal; it is not the bumpy surface's
      // exact one.
      mesh->mNormals[index] = aiVector3D(p).Normalize();
    }
  }
  std::vector<std::array<unsigned int, 3>> faces;
  // Triangles are wound counter-clockwise seen from outside, so neighbours run along a shared edge
  // in opposite directions. They are listed one segment at a time, from pole to pole, and
  // `split_scene` cuts its runs from this order.
  for (unsigned int s = 0; s < segments; ++s) {
    faces.push_back({0, ring_vertex(1, s + 1), ring_vertex(1, s)});
    faces.push_back({south, ring_vertex(rings - 1, s), ring_vertex(rings - 1, s + 1)});
    for (unsigned int ring = 1; ring + 1 < rings; ++ring) {
      const unsigned int a = ring_vertex(ring, s), b = ring_vertex(ring, s + 1);
      const unsigned int c = ring_vertex(ring + 1, s), d = ring_vertex(ring + 1, s + 1);
      faces.push_back({a, b, d});
      faces.push_back({a, d, c});
    }
  }
  mesh->mNumFaces = static_cast<unsigned int>(faces.size());
  mesh->mFaces = new aiFace[faces.size()];
  for (size_t f = 0; f < faces.size(); ++f) set_face(mesh->mFaces[f], faces[f][0], faces[f][1], faces[f][2]);
  return scene_of({mesh});
}

void write_obj(const aiScene* scene, const std::string& path)
{
  const aiMesh* mesh = scene->mMeshes[0];
  std::ofstream out(path);
  for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
    out << "v " << mesh->mVertices[v].x << ' ' << mesh->mVertices[v].y << ' ' << mesh->mVertices[v].z << '\n';
  }
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    // OBJ counts vertices from 1.
    out << "f " << face.mIndices[0] + 1 << ' ' << face.mIndices[1] + 1 << ' ' << face.mIndices[2] + 1 << '\n';
  }
}

aiScene* split_scene(const aiScene* whole, unsigned int pieces)
{
  const aiMesh* source = whole->mMeshes[0];
  std::vector<aiMesh*> meshes;
  for (unsigned int p = 0; p < pieces; ++p) {
    // Consecutive runs of faces: bands around the blob, each touching the next.
    const unsigned int begin = source->mNumFaces * p / pieces, end = source->mNumFaces * (p + 1) / pieces;
    aiMesh* mesh = new aiMesh;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = source->mNumVertices;
    // Every piece points at the source's own arrays, so `whole` must outlive the result, and face
    // indices keep their meaning without renumbering.
    mesh->mVertices = source->mVertices;
    mesh->mNormals = source->mNormals;
    mesh->mNumFaces = end - begin;
    mesh->mFaces = new aiFace[end - begin];
    // Assigning an aiFace copies its indices, so the faces, unlike the vertices, belong to the
    // piece.
    for (unsigned int f = begin; f < end; ++f) mesh->mFaces[f - begin] = source->mFaces[f];
    meshes.push_back(mesh);
  }
  return scene_of(meshes);
}

void write_textured_parts(unsigned int parts, unsigned int triangles, const std::string& texture,
                          const std::string& path)
{
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  // The temporary stream closes at the end of this statement, so the material file is complete
  // before the OBJ is begun.
  std::ofstream(folder + "parts.mtl") << "newmtl plate\nKd 1 1 1\nmap_Kd " << texture << "\n";
  std::ofstream out(path);
  out << "mtllib parts.mtl\nusemtl plate\n";
  const aiMesh* mesh = blob_scene(triangles)->mMeshes[0];
  // The parts fill a square grid by rows: 64 parts give a side of 8, and part 10 sits in column 2
  // of row 1, moved by 5 and 2.5.
  const unsigned int side = static_cast<unsigned int>(std::ceil(std::sqrt(parts)));
  for (unsigned int p = 0; p < parts; ++p) {
    const float dx = 2.5f * (p % side), dy = 2.5f * (p / side);
    out << "o part" << p << '\n';
    for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
      const aiVector3D& x = mesh->mVertices[v];
      out << "v " << x.x + dx << ' ' << x.y + dy << ' ' << x.z << '\n';
      // Taken from the unmoved position, so every part carries the texture alike; -1 to 1 maps to
      // 0 to 1, and bumps beyond that fall outside the range.
      out << "vt " << 0.5f + 0.5f * x.x << ' ' << 0.5f + 0.5f * x.y << '\n';
    }
    // OBJ numbers vertices through the whole file, not per object: 2000 triangles make 970
    // vertices, so part 1 starts at 971.
    const unsigned int base = p * mesh->mNumVertices + 1;
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
      out << 'f';
      for (unsigned int c = 0; c < 3; ++c) {
        const unsigned int i = base + mesh->mFaces[f].mIndices[c];
        // One `vt` was written for each `v`, so the same number serves for both.
        out << ' ' << i << '/' << i;
      }
      out << '\n';
    }
  }
}
