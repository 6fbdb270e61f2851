/*
 * Turns arbitrary bytes into a small scene, reading them once from front to back: level, vertex
 * count, coordinates, then the corners of faces. Reading past the end yields zeros, so no input is
 * too short, and the same bytes give the same mesh, which lets a failure be replayed.
 */
#include "fuzz_mesh.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "fixtures.h"

namespace {

const float GRID[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 2.0f, 0.25f, 1e-3f, 1.0000001f, -2.0f, 3.0f, 0.9999999f};
const float EXTREMES[] = {1e30f,
                          -1e30f,
                          1e-30f,
                          -1e-30f,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          1e20f,
                          1e-20f,
                          65504.0f,
                          1e15f,
                          1e-15f};
// Bytes below 240 spread evenly over the 12 grid values, 20 bytes each; the top 16 pick the
// extremes. Byte 25 gives GRID[1], which is -0.5, and byte 244 gives EXTREMES[4], NaN.
const std::size_t ORDINARY = 256 - std::size(EXTREMES);

float coordinate(std::uint8_t byte)
{
  return byte < ORDINARY ? GRID[byte % std::size(GRID)] : EXTREMES[byte - ORDINARY];
}

// Reads bytes in order; past the end every byte reads as 0.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
  std::uint8_t next() { return _at < _size ? _data[_at++] : 0; }
  std::size_t left() const { return _size - std::min(_at, _size); }

 private:
  const std::uint8_t* _data;
  std::size_t _size;
  std::size_t _at = 0;
};

}  // namespace

FuzzMesh fuzz_mesh(const std::uint8_t* data, std::size_t size)
{
  Bytes bytes(data, size);
  FuzzMesh result;
  result.level = bytes.next() % 31;
  std::vector<aiVector3D> vertices(bytes.next());
  for (aiVector3D& v : vertices) {
    v.x = coordinate(bytes.next());
    v.y = coordinate(bytes.next());
    v.z = coordinate(bytes.next());
  }
  FaceList faces;
  // next never runs out, so left has to end the loop, and one or two spare bytes are dropped.
  // Without vertices the remainder below would divide by zero.
  while (!vertices.empty() && bytes.left() >= 3) {
    std::vector<unsigned int> face(3);
    for (unsigned int& corner : face) corner = bytes.next() % vertices.size();
    faces.push_back(face);
  }
  aiNode* root = make_node("root", {});
  add_child(root, make_node("mesh", {0}));
  result.scene = make_scene(root, {make_mesh(vertices, faces)});
  return result;
}
