// A model whose mesh hangs under a turned node stands the same way once it is cut.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <assimp/cimport.h>

#include "cut/cut.h"
#include "fixtures.h"
#include "gl_window.h"
#include "import/import.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace {

std::string base64(const std::vector<unsigned char>& bytes)
{
  static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    // The bytes are unsigned and widen to int without a sign, so they need no cast. Missing ones
    // count as zero: the two bytes FF FF give 0xFFFF00 and encode as "//8=".
    const unsigned int n =
        bytes[k] << 16 | (k + 1 < bytes.size() ? bytes[k + 1] << 8 : 0) | (k + 2 < bytes.size() ? bytes[k + 2] : 0);
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += k + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    out += k + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

template <class T>
void append(std::vector<unsigned char>& bytes, const std::vector<T>& values)
{
  // Copies the values as they lie in memory, so T must be a plain number type. glTF buffers are
  // little-endian, and the result matches that on a little-endian machine.
  const auto* first = reinterpret_cast<const unsigned char*>(values.data());
  bytes.insert(bytes.end(), first, first + values.size() * sizeof(T));
}

// An L of two bars, each a box with a normal per face, in a glTF file whose one node turns it a
// quarter about x.
std::string turned_l_gltf()
{
  std::vector<float> positions, normals;
  std::vector<unsigned short> indices;
  // Adds 3 axes * 2 sides * 4 corners = 24 vertices and 36 indices. Corners are repeated for each
  // face because each face needs its own normal.
  const auto add_box = [&](const aiVector3D& lo, const aiVector3D& hi) {
    for (int axis = 0; axis < 3; ++axis) {
      for (int side = 0; side < 2; ++side) {
        // Taken before the face's corners are added: with three floats to a vertex, this is the
        // index its first corner will get.
        const unsigned short first = static_cast<unsigned short>(positions.size() / 3);
        // u and v follow axis in cyclic order, so u cross v points along +axis. The corners run
        // (lo, lo), (hi, lo), (hi, hi), (lo, hi), which is counter-clockwise seen from the high
        // side; the low side therefore swaps two indices in each triangle.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
          float p[3];
          p[axis] = side ? hi[axis] : lo[axis];
          p[u] = (corner == 1 || corner == 2) ? hi[u] : lo[u];
          p[v] = corner >= 2 ? hi[v] : lo[v];
          positions.insert(positions.end(), p, p + 3);
          float n[3] = {0, 0, 0};
          n[axis] = side ? 1.0f : -1.0f;
          normals.insert(normals.end(), n, n + 3);
        }
        // Wound outwards: counter-clockwise seen from the side the normal points to.
        if (side) {
          indices.insert(indices.end(),
                         {first, static_cast<unsigned short>(first + 1), static_cast<unsigned short>(first + 2), first,
                          static_cast<unsigned short>(first + 2), static_cast<unsigned short>(first + 3)});
        } else {
          indices.insert(indices.end(),
                         {first, static_cast<unsigned short>(first + 2), static_cast<unsigned short>(first + 1), first,
                          static_cast<unsigned short>(first + 3), static_cast<unsigned short>(first + 2)});
        }
      }
    }
  };
  // The two bars together span 0 to 3, 0 to 2 and 0 to 0.5, and the min and max written for the
  // position accessor below must be changed with them. The uneven shape makes a wrong turn visible
  // in the outline.
  add_box({0, 0, 0}, {3, 0.5f, 0.5f});
  add_box({0, 0.5f, 0}, {0.5f, 2, 0.5f});
  std::vector<unsigned char> buffer;
  // The order must match the buffer views below. Two boxes give 48 vertices, so positions take 576
  // bytes, normals start at 576 and the 72 indices at 1152.
  append(buffer, positions);
  append(buffer, normals);
  append(buffer, indices);
  const std::size_t count = positions.size() / 3, bytes = positions.size() * 4;
  // The rotation is a quaternion in x, y, z, w order; sine and cosine of 45 degrees make a turn of
  // 90. Component type 5126 is float and 5123 unsigned short, as the vectors above hold.
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
         "\"nodes\":[{\"mesh\":0,\"rotation\":[0.70710678,0,0,0.70710678]}],"
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1},\"indices\":2}]}],"
         "\"buffers\":[{\"byteLength\":" +
         std::to_string(buffer.size()) + ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer) +
         "\"}],"
         "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" +
         std::to_string(bytes) + "},{\"buffer\":0,\"byteOffset\":" + std::to_string(bytes) +
         ",\"byteLength\":" + std::to_string(bytes) + "},{\"buffer\":0,\"byteOffset\":" + std::to_string(2 * bytes) +
         ",\"byteLength\":" + std::to_string(indices.size() * 2) +
         "}],"
         "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" +
         std::to_string(count) +
         ",\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[3,2,0.5]},"
         "{\"bufferView\":1,\"componentType\":5126,\"count\":" +
         std::to_string(count) +
         ",\"type\":\"VEC3\"},"
         "{\"bufferView\":2,\"componentType\":5123,\"count\":" +
         std::to_string(indices.size()) + ",\"type\":\"SCALAR\"}]}";
}

// Which pixels the pieces of the scene cover, as the game shows it from the start.
std::vector<bool> covered(const aiScene* s)
{
  // Each call starts from a reset game and the same window size, so two masks have equal length
  // and can be compared pixel by pixel.
  reset_game();
  reshape(900, 600);
  scene = s;
  face_the_model(s);
  load_model(s);
  draw_frame_without_boxes();
  std::vector<bool> mask;
  for (const auto& colour : frame_colours()) mask.push_back(!is_background(colour));
  return mask;
}

TEST(Pose, AModelUnderATurnedNodeStandsTheSameWayOnceCut)
{
  const std::string path = scratch_dir("pose") + "/turned_l.gltf";
  write_file(path, turned_l_gltf());
  const aiScene* imported = Util::loadasset(path.c_str());
  ASSERT_NE(imported, nullptr);
  // The first picture is taken from the imported scene itself, before the cut.
  const std::vector<bool> whole = covered(imported);
  ::testing::internal::CaptureStdout();
  aiScene* cut = Util::cut(imported, 3);
  ::testing::internal::GetCapturedStdout();
  const std::vector<bool> pieces_assembled = covered(cut);
  std::size_t model = 0, different = 0;
  for (std::size_t k = 0; k < whole.size(); ++k) {
    model += whole[k] ? 1 : 0;
    // Counts differences both ways: pixels the cut model lost and pixels it gained.
    different += whole[k] != pieces_assembled[k] ? 1 : 0;
  }
  // Makes sure there is a real picture to compare. The limit below is a fiftieth of the model's
  // pixels, rounded down: 40 for 2001 pixels.
  ASSERT_GT(model, 2000u);
  EXPECT_LT(different, model / 50) << "of " << model << " pixels of the model";
  // covered left the global scene pointing at the cut one, so the game is reset before either
  // scene is freed. Each scene then goes back through its own release function.
  reset_game();
  Util::release_cut(cut);
  aiReleaseImport(imported);
}

}  // namespace
