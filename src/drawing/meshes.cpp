// Drawing meshes from vertex buffer objects.
#define GL_GLEXT_PROTOTYPES

#include "drawing/meshes.h"

#include <GL/freeglut.h>
#include <assimp/cimport.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// One buffer per vertex attribute; 0 where the mesh has no such attribute.
struct VertexBuffers {
  GLuint position = 0, normal = 0, texture = 0, colour = 0;
};

// Indices of the faces by kind: points, lines and triangles (larger polygons are fanned into
// triangles), each drawn with one call.
struct IndexBuffers {
  // Stays 0 when no face of the mesh has an index, and Draw::mesh then draws nothing.
  GLuint buffer = 0;
  std::array<GLsizei, 3> count{};   // points, lines, triangles
  std::array<GLsizei, 3> offset{};  // in indices from the start of the buffer
};

// A vertex array is shared by every segment cut from one mesh: it is known by its address and
// size, so that the segments find the one upload.
typedef std::tuple<const aiVector3D*, unsigned int> VertexKey;
// The mesh address comes first because forget_buffers_except reads only that part. The face array
// and count make a mesh with other faces at a reused address a different key.
typedef std::tuple<const aiMesh*, const aiFace*, unsigned int> MeshKey;
std::map<VertexKey, VertexBuffers> vertex_buffers;
std::map<MeshKey, IndexBuffers> index_buffers;

// GL copies the data before this returns, so the caller may pass a temporary array, as
// upload_vertices does for texture coordinates. The target is left unbound.
GLuint upload(const void* data, size_t bytes, GLenum target)
{
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  glBindBuffer(target, 0);
  return name;
}

VertexBuffers upload_vertices(const aiMesh* mesh)
{
  const unsigned int n = mesh->mNumVertices;
  VertexBuffers b;
  b.position = upload(mesh->mVertices, n * sizeof(aiVector3D), GL_ARRAY_BUFFER);
  if (mesh->mNormals) b.normal = upload(mesh->mNormals, n * sizeof(aiVector3D), GL_ARRAY_BUFFER);
  if (mesh->mTextureCoords[0]) {
    // Images come top row first: v is flipped.
    std::vector<GLfloat> uv(2 * static_cast<size_t>(n));
    for (unsigned int v = 0; v < n; ++v) {
      uv[2 * v] = mesh->mTextureCoords[0][v].x;
      // For example, v = 0.25 is stored as 0.75. The mesh's own array is left unchanged.
      uv[2 * v + 1] = 1.0f - mesh->mTextureCoords[0][v].y;
    }
    b.texture = upload(uv.data(), uv.size() * sizeof(GLfloat), GL_ARRAY_BUFFER);
  }
  if (mesh->mColors[0]) b.colour = upload(mesh->mColors[0], n * sizeof(aiColor4D), GL_ARRAY_BUFFER);
  return b;
}

// Sorts the indices into three lists, then joins them into one buffer, noting where each kind
// starts. Faces without indices are dropped.
IndexBuffers upload_indices(const aiMesh* mesh)
{
  std::array<std::vector<GLuint>, 3> kind;  // points, lines, triangles
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    const unsigned int n = face.mNumIndices;
    if (n == 0) continue;
    if (n <= 2) {
      // One index goes to list 0 as a point, two go to list 1 as a line.
      kind[n - 1].insert(kind[n - 1].end(), face.mIndices, face.mIndices + n);
      continue;
    }
    // Each triangle starts at the polygon's first corner: corners 0, 1, 2, 3 give (0, 1, 2) and
    // (0, 2, 3). A triangle passes through once, unchanged.
    for (unsigned int k = 1; k + 1 < n; ++k) {
      kind[2].insert(kind[2].end(), {face.mIndices[0], face.mIndices[k], face.mIndices[k + 1]});
    }
  }
  IndexBuffers b;
  std::vector<GLuint> all;
  for (int k = 0; k < 3; ++k) {
    // The offset is taken before the list is appended. Two points, one line and one triangle give
    // offsets 0, 2, 4 and counts 2, 2, 3.
    b.offset[k] = static_cast<GLsizei>(all.size());
    b.count[k] = static_cast<GLsizei>(kind[k].size());
    all.insert(all.end(), kind[k].begin(), kind[k].end());
  }
  if (!all.empty()) b.buffer = upload(all.data(), all.size() * sizeof(GLuint), GL_ELEMENT_ARRAY_BUFFER);
  return b;
}

// Uploads on the first request and afterwards returns the stored names. The reference stays valid
// while other entries are added, since map entries do not move, but not after the entry is
// forgotten.
const VertexBuffers& vertices_of(const aiMesh* mesh)
{
  const VertexKey key(mesh->mVertices, mesh->mNumVertices);
  auto it = vertex_buffers.find(key);
  // The search comes first because emplace would evaluate the upload even for a key already
  // present, leaving buffers that nothing holds.
  if (it == vertex_buffers.end()) it = vertex_buffers.emplace(key, upload_vertices(mesh)).first;
  return it->second;
}

const IndexBuffers& indices_of(const aiMesh* mesh)
{
  const MeshKey key(mesh, mesh->mFaces, mesh->mNumFaces);
  auto it = index_buffers.find(key);
  if (it == index_buffers.end()) it = index_buffers.emplace(key, upload_indices(mesh)).first;
  return it->second;
}

// Points the array of a client state at a buffer, or turns the state off without one.
void attach(GLenum state, GLuint buffer, const std::function<void()>& point)
{
  if (!buffer) {
    glDisableClientState(state);
    return;
  }
  glEnableClientState(state);
  // The gl...Pointer calls record the buffer bound at that moment, so binding must come before
  // point(). Their null pointer then means the start of that buffer.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  point();
}

}  // namespace

namespace Draw {

void mesh(const aiMesh* mesh)
{
  const bool lit = mesh->mNormals != nullptr;
  if (lit) {
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
  }
  // Without normals the mesh is drawn unlit, and its texture coordinates are left out too.
  const bool textured = lit && mesh->HasTextureCoords(0);
  const VertexBuffers& v = vertices_of(mesh);
  const IndexBuffers& i = indices_of(mesh);
  // Leaves before any client state is enabled, so there is nothing to undo. The lighting switch
  // above has already taken effect.
  if (!i.buffer) return;
  attach(GL_VERTEX_ARRAY, v.position, [] { glVertexPointer(3, GL_FLOAT, 0, nullptr); });
  attach(GL_NORMAL_ARRAY, lit ? v.normal : 0, [] { glNormalPointer(GL_FLOAT, 0, nullptr); });
  attach(GL_TEXTURE_COORD_ARRAY, textured ? v.texture : 0, [] { glTexCoordPointer(2, GL_FLOAT, 0, nullptr); });
  attach(GL_COLOR_ARRAY, v.colour, [] { glColorPointer(4, GL_FLOAT, 0, nullptr); });
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, i.buffer);
  const GLenum primitive[3] = {GL_POINTS, GL_LINES, GL_TRIANGLES};
  for (int k = 0; k < 3; ++k) {
    if (i.count[k] == 0) continue;
    // With an index buffer bound, the last argument is a distance in bytes: an offset of 4 indices
    // becomes 16.
    glDrawElements(primitive[k], i.count[k], GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(i.offset[k]) * sizeof(GLuint)));
  }
  // While a buffer stays bound, GL takes array pointers as offsets into it, which would break
  // later drawing from ordinary memory.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (GLenum state : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY}) {
    glDisableClientState(state);
  }
}

// Vertex buffers are kept by array and index buffers by mesh, so an array shared with a kept mesh
// survives even if another mesh uploaded it. Meshes outside the kept scene are compared by address
// only and never read.
void forget_buffers_except(const aiScene* kept)
{
  std::set<const aiMesh*> meshes;
  std::set<VertexKey> arrays;
  // With a null scene both sets stay empty, so every entry below is dropped.
  for (unsigned int m = 0; kept && m < kept->mNumMeshes; ++m) {
    meshes.insert(kept->mMeshes[m]);
    arrays.insert(VertexKey(kept->mMeshes[m]->mVertices, kept->mMeshes[m]->mNumVertices));
  }
  std::vector<GLuint> names;
  for (auto it = vertex_buffers.begin(); it != vertex_buffers.end();) {
    if (arrays.count(it->first)) {
      ++it;
      continue;
    }
    const VertexBuffers& b = it->second;
    for (GLuint name : {b.position, b.normal, b.texture, b.colour}) {
      if (name) names.push_back(name);
    }
    // The names are copied out first, because erasing the entry ends the life of b. The returned
    // iterator continues the walk.
    it = vertex_buffers.erase(it);
  }
  for (auto it = index_buffers.begin(); it != index_buffers.end();) {
    if (meshes.count(std::get<0>(it->first))) {
      ++it;
      continue;
    }
    if (it->second.buffer) names.push_back(it->second.buffer);
    it = index_buffers.erase(it);
  }
  if (!names.empty()) glDeleteBuffers(static_cast<GLsizei>(names.size()), names.data());
}

void forget_buffers()
{
  forget_buffers_except(nullptr);
}

std::size_t buffers_held()
{
  // Counts GL buffers, not map entries: a mesh with positions, normals and indices adds three, and
  // segments sharing a vertex array count its buffers once.
  std::size_t count = 0;
  for (const auto& entry : vertex_buffers) {
    const VertexBuffers& b = entry.second;
    for (GLuint name : {b.position, b.normal, b.texture, b.colour}) count += name ? 1 : 0;
  }
  for (const auto& entry : index_buffers) count += entry.second.buffer ? 1 : 0;
  return count;
}

}  // namespace Draw
