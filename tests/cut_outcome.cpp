/*
 * Judges one cut of a scene and answers with a sentence on the first fault found, or an empty
 * string. A cut that throws is at fault unless it refuses a scene without a polygon mesh.
 * Otherwise the result is held against the source mesh: the number of pieces, the layout of shares
 * and caps, the faces handed out, and the size of the pieces where the mesh allows a fair share.
 * Last, the game's own piece building is run on it. The order matters, since later checks index
 * meshes by piece number, which an earlier one has established.
 */
#include "cut_outcome.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "cut/cut.h"
#include "cut/surface.h"
#include "pieces/pieces.h"
#include "shell/state.h"
#include "surface.h"
#include "util/cap_material.h"

namespace {

// Keyed by corner numbers in their order, so a piece's face matches the source's only if the cut
// keeps both the numbering and the first corner.
typedef std::map<std::vector<unsigned int>, int> FaceCount;

void count_faces(const aiMesh* mesh, FaceCount& count, int step)
{
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    count[std::vector<unsigned int>(face.mIndices, face.mIndices + face.mNumIndices)] += step;
  }
}

// Half the length of the cross product of two sides, multiplied out in double. Points and lines
// have no area; corners after the third are not read.
double face_area(const aiMesh* mesh, const aiFace& face)
{
  if (face.mNumIndices < 3) return 0;
  const aiVector3D& a = mesh->mVertices[face.mIndices[0]];
  const aiVector3D b = mesh->mVertices[face.mIndices[1]] - a, c = mesh->mVertices[face.mIndices[2]] - a;
  const double x = double(b.y) * c.z - double(b.z) * c.y, y = double(b.z) * c.x - double(b.x) * c.z,
               z = double(b.x) * c.y - double(b.y) * c.x;
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

double largest_face_area(const aiMesh* mesh)
{
  double largest = 0;
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) largest = std::max(largest, face_area(mesh, mesh->mFaces[f]));
  return largest;
}

// One closed shell: every edge has a face on both sides and every face reaches every other.
bool one_closed_shell(const Mesh& surface)
{
  for (Mesh::Halfedge_index h : surface.halfedges()) {
    if (surface.is_border(h)) return false;
  }
  std::vector<bool> reached(surface.number_of_faces(), false);
  // The flood needs a first face, so the surface must not be empty.
  std::vector<Mesh::Face_index> todo{*surface.faces().begin()};
  reached[todo.front()] = true;
  std::size_t count = 1;
  while (!todo.empty()) {
    const Mesh::Face_index f = todo.back();
    todo.pop_back();
    for (Mesh::Face_index n : faces_around_face(surface.halfedge(f), surface)) {
      if (n == Mesh::null_face() || reached[n]) continue;
      // Marked when queued, not when taken out, so that each face is queued and counted once.
      reached[n] = true;
      ++count;
      todo.push_back(n);
    }
  }
  return count == surface.number_of_faces();
}

// The pieces the cut promises: level + 2 of them (at most 255), or one per face of the surface
// when it has fewer; one per face of the mesh when the surface has fewer than two.
std::size_t promised_pieces(const aiMesh* source, const Mesh& surface, int level)
{
  // Widened before adding, so that the largest int cannot overflow; level 3 gives 5. The level
  // must not be negative.
  const std::size_t target = std::min<std::size_t>(static_cast<std::size_t>(level) + 2, MAX_PIECES);
  const std::size_t faces = surface.number_of_faces() >= 2 ? surface.number_of_faces() : source->mNumFaces;
  return std::max<std::size_t>(1, std::min(target, faces));
}

// A crumb can be avoided where the surface took every face of the mesh into one closed shell of
// finite faces, none over a twentieth of a fair piece: a piece can always grow to a fair share.
bool crumbs_avoidable(const aiMesh* source, const Mesh& surface, std::size_t pieces)
{
  if (surface.number_of_faces() != source->mNumFaces || !one_closed_shell(surface)) return false;
  const double total = mesh_area(source);
  // With a total of 200 and 10 pieces a fair piece is 20, so every face must be below 1. Testing
  // the total also catches NaN, which std::max passes over in largest_face_area.
  return std::isfinite(total) && total > 0 && largest_face_area(source) < 0.05 * total / static_cast<double>(pieces);
}

bool finite(const aiVector3D& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every mesh after the pieces' shares is a cap of one piece, of triangles over finite corners.
std::string caps_fault(const aiScene* cut)
{
  const unsigned int pieces = piece_count(cut);
  std::vector<int> holders(cut->mNumMeshes, 0);
  for (unsigned int i = 0; i < pieces; ++i) {
    const aiNode* node = cut->mRootNode->mChildren[i];
    // Piece i must draw mesh i first, which ties each mesh number below the piece count to its
    // piece.
    if (node->mNumMeshes < 1 || node->mNumMeshes > 2 || node->mMeshes[0] != i) {
      return "piece " + std::to_string(i) + " does not draw its share and at most a cap";
    }
    for (unsigned int k = 0; k < node->mNumMeshes; ++k) ++holders[node->mMeshes[k]];
  }
  for (unsigned int m = 0; m < cut->mNumMeshes; ++m) {
    const aiMesh* mesh = cut->mMeshes[m];
    if (holders[m] != 1) return "mesh " + std::to_string(m) + " is drawn by " + std::to_string(holders[m]) + " pieces";
    // Shares come before all caps: with 5 pieces, meshes 0 to 4 must not be caps and those from 5
    // on must be.
    if ((m >= pieces) != Util::is_cap(cut, mesh)) return "mesh " + std::to_string(m) + " is in the wrong place";
    if (m < pieces) continue;
    for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
      if (!finite(mesh->mVertices[v])) return "cap " + std::to_string(m) + " has a corner that is not finite";
    }
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices != 3) return "cap " + std::to_string(m) + " has a face that is not a triangle";
      for (unsigned int k = 0; k < 3; ++k) {
        if (face.mIndices[k] >= mesh->mNumVertices) return "cap " + std::to_string(m) + " has a corner out of range";
      }
    }
  }
  return "";
}

std::string pieces_fault(const aiMesh* source, const aiScene* cut, int level)
{
  const Mesh surface = Util::surface_of(source);
  const std::size_t promised = promised_pieces(source, surface, level);
  const unsigned int pieces = piece_count(cut);
  if (pieces != promised) {
    return std::to_string(pieces) + " pieces where " + std::to_string(promised) + " are promised";
  }
  // Comes before the loops below, which take mesh m to be piece m's share.
  const std::string caps = caps_fault(cut);
  if (!caps.empty()) return caps;
  FaceCount count;
  count_faces(source, count, 1);
  for (unsigned int m = 0; m < pieces; ++m) {
    if (cut->mMeshes[m]->mNumFaces == 0) return "piece " + std::to_string(m) + " has no face";
    count_faces(cut->mMeshes[m], count, -1);
  }
  for (const auto& [face, left] : count) {
    // A face that the mesh holds once is left at 1 when no piece took it and at -1 when two did,
    // so 1 - left gives 0 or 2.
    if (left != 0) return "a face of the mesh is in " + std::to_string(1 - left) + " pieces";
  }
  if (!crumbs_avoidable(source, surface, promised)) return "";
  const double mean = mesh_area(source) / static_cast<double>(promised);
  for (unsigned int m = 0; m < pieces; ++m) {
    if (mesh_area(cut->mMeshes[m]) < 0.1 * mean) return "piece " + std::to_string(m) + " is a crumb";
  }
  return "";
}

// What the game does with the cut scene once the cut has ended, on the cut's thread.
std::string play_fault(const aiScene* cut)
{
  const PlaySet set = play_set(cut);
  // No scene means there is nothing to play, which is not counted as a fault here.
  if (!set.scene) return "";
  const std::size_t count = set.pieces.size();
  if (count != piece_count(cut)) {
    return std::to_string(count) + " pieces built from " + std::to_string(piece_count(cut)) + " segments";
  }
  if (set.touching.adjacent.size() != count) return "the adjacency is not one row per piece";
  if (set.touching.groups < 1 || set.touching.groups > static_cast<int>(count)) {
    return std::to_string(set.touching.groups) + " groups of " + std::to_string(count) + " pieces";
  }
  return "";
}

}  // namespace

unsigned int piece_count(const aiScene* cut)
{
  return cut->mRootNode->mNumChildren;
}

double mesh_area(const aiMesh* mesh)
{
  double area = 0;
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) area += face_area(mesh, mesh->mFaces[f]);
  return area;
}

std::string cut_outcome_fault(const aiScene* scene, int level)
{
  aiScene* cut = nullptr;
  try {
    cut = Util::cut(scene, level);
  } catch (const char* message) {
    // When the cut throws, `cut` is still null and there is nothing to release.
    if (Cut::first_polygon_mesh(scene)) return std::string("a mesh with triangles was refused: ") + message;
    return std::strcmp(message, "No Mesh Found") == 0 ? "" : std::string("refused with: ") + message;
  } catch (const std::exception& e) {
    return std::string("the cut threw: ") + e.what();
  }
  std::string fault = pieces_fault(Cut::first_polygon_mesh(scene), cut, level);
  if (fault.empty()) fault = play_fault(cut);
  // Released only now, because both checks read the cut; the fault is a string of its own.
  Util::release_cut(cut);
  return fault;
}
