// Materials as GL state, and the textures they name, loaded from real files.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include "drawing/materials.h"
#include "fixtures.h"
#include "gl_window.h"
#include "import/import.h"

namespace {

// Reads back what the GL context holds for front faces, so the tests check the state that
// apply_material leaves rather than the material object.
std::array<float, 4> material_color(GLenum which)
{
  std::array<float, 4> c;
  glGetMaterialfv(GL_FRONT, which, c.data());
  return c;
}

float material_shininess()
{
  float s;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &s);
  return s;
}

// GL answers this query with two values, one for front and one for back faces, so the array needs
// room for both even though only the front one is returned.
GLint polygon_mode()
{
  GLint modes[2];
  glGetIntegerv(GL_POLYGON_MODE, modes);
  return modes[0];
}

// Zero is GL's default texture object, which the tests below read as no texture.
GLint bound_texture()
{
  GLint name;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

TEST(Material, ColoursFromTheMaterialOrTheDefaults)
{
  // Only the diffuse colour is given, so each other value checked here must come from a default.
  aiMaterial m;
  const aiColor4D diffuse(0.5f, 0.25f, 1, 1);
  m.AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  Util::apply_material(&m);
  EXPECT_EQ(material_color(GL_DIFFUSE), (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(material_color(GL_AMBIENT), (std::array<float, 4>{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_EQ(material_color(GL_EMISSION), (std::array<float, 4>{0, 0, 0, 1}));
  // Without a shininess the specular colour is cleared, alpha included.
  EXPECT_EQ(material_color(GL_SPECULAR), (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(material_shininess(), 0);
  EXPECT_EQ(polygon_mode(), GL_FILL);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST(Material, ShininessWireframeAndNoCulling)
{
  // The expected shininess is the material's shininess times the strength of 0.5: 20 gives 10 and
  // 40 gives 20. Without a strength it is 0, and the specular alpha drops from 1 to 0 with it.
  struct Case {
    float shininess;
    bool with_strength;
    int wireframe;
    int two_sided;  // -1: key absent
    float expected_shininess;
  } cases[] = {
      {20, true, 0, 1, 10},
      {20, false, 1, 0, 0},
      {40, true, 1, -1, 20},
  };
  // The cases share one GL context, so a value left by one case shows up in the next: the 0
  // expected second fails if the 10 from the first is still set.
  for (const Case& c : cases) {
    aiMaterial m;
    const aiColor4D specular(1, 1, 1, 1);
    const float strength = 0.5f;
    m.AddProperty(&specular, 1, AI_MATKEY_COLOR_SPECULAR);
    m.AddProperty(&c.shininess, 1, AI_MATKEY_SHININESS);
    if (c.with_strength) m.AddProperty(&strength, 1, AI_MATKEY_SHININESS_STRENGTH);
    m.AddProperty(&c.wireframe, 1, AI_MATKEY_ENABLE_WIREFRAME);
    // Leaving the key out is a different case from setting it to 0. Culling must stay off in both.
    if (c.two_sided >= 0) m.AddProperty(&c.two_sided, 1, AI_MATKEY_TWOSIDED);
    Util::apply_material(&m);
    EXPECT_EQ(material_shininess(), c.expected_shininess);
    EXPECT_EQ(material_color(GL_SPECULAR)[3], c.with_strength ? 1 : 0);
    EXPECT_EQ(polygon_mode(), c.wireframe ? GL_LINE : GL_FILL);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  }
}

// Binary mode keeps image bytes unchanged. A file that cannot be opened gives an empty string, not
// an error.
std::string read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scene that came from assimp's importer has to be given back through aiReleaseImport, not
// deleted. unique_ptr skips the call when the pointer is null.
struct ReleaseImport {
  void operator()(const aiScene* s) const { aiReleaseImport(s); }
};
typedef std::unique_ptr<const aiScene, ReleaseImport> Imported;

// Two materials name one image, with a backslash and with a slash; a third names none.
TEST(Texture, PathsWithBackslashesShareOneTextureFromTheModelsDirectory)
{
  const std::string dir = scratch_dir("texture_paths");
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/tex'").c_str()), 0);
  write_file(dir + "/tex/plate.png", read_file(std::string(ASSETS) + "/robot/textures/plate.png"));
  // The doubled backslash is C++ escaping, so the file holds a single one. Each material is used
  // by one object in the model file below.
  write_file(dir + "/model.mtl",
             "newmtl back\nKd 1 1 1\nmap_Kd tex\\plate.png\n"
             "newmtl forward\nKd 1 1 1\nmap_Kd tex/plate.png\n"
             "newmtl plain\nKd 1 0 0\n");
  write_file(dir + "/model.obj",
             "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
             "o a\nusemtl back\nf 1/1 2/2 3/3\no b\nusemtl forward\nf 2/2 4/1 3/3\no c\nusemtl plain\nf 1 2 4\n");
  const Imported s(Util::loadasset((dir + "/model.obj").c_str()));
  ASSERT_NE(s, nullptr);
  std::vector<GLint> names;
  for (unsigned int i = 0; i < s->mNumMaterials; ++i) {
    aiString name;
    s->mMaterials[i]->Get(AI_MATKEY_NAME, name);
    // The importer can add a material of its own under this name. Skipping it keeps the list to
    // the three written above, in the order back, forward, plain.
    if (std::string(name.C_Str()) == "DefaultMaterial") continue;
    Util::apply_material(s->mMaterials[i]);
    names.push_back(bound_texture());
  }
  ASSERT_EQ(names.size(), 3u);
  // Two failed loads would also compare equal, as 0 and 0, so the first name is checked on its
  // own.
  EXPECT_NE(names[0], 0);
  EXPECT_EQ(names[0], names[1]);
  // No texture: drawn untextured, not with the texture bound before.
  EXPECT_EQ(names[2], 0);
  // Applying the plain material last left no texture bound, so the shared one is bound again
  // before it is measured.
  glBindTexture(GL_TEXTURE_2D, names[0]);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 64);
}

std::string base64(const std::string& bytes)
{
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    unsigned int group = 0;
    // Three bytes make a 24-bit group, with zeros for bytes past the end. The cast matters: a
    // plain char of 0x80 or more could be negative and would set bits outside its own eight.
    for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    // A group of n bytes yields n + 1 digits, then padding. The single byte "M" (0x4D) gives the
    // group 0x4D0000, sextets 19 and 16, and so "TQ==".
    for (size_t k = 0; k < 4; ++k) out += k <= n ? digits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

// The robot with its texture inside the model file, and no image beside it.
TEST(Texture, EmbeddedImageIsReadFromTheModel)
{
  const std::string dir = scratch_dir("embedded_texture");
  std::string gltf = read_file(std::string(ASSETS) + "/robot/robot.gltf");
  // Escaped twice, once for C++ and once for JSON: the model file contains two backslashes here.
  // The quotes are part of the match, so the whole JSON string is replaced.
  const std::string named = "\"textures\\\\plate.png\"";
  const size_t at = gltf.find(named);
  ASSERT_NE(at, std::string::npos);
  const std::string png = read_file(std::string(ASSETS) + "/robot/textures/plate.png");
  gltf.replace(at, named.size(), "\"data:image/png;base64," + base64(png) + "\"");
  write_file(dir + "/robot.gltf", gltf);
  const Imported s(Util::loadasset((dir + "/robot.gltf").c_str()));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->mNumTextures, 1u);
  // The material is reached through the first mesh, so the test does not depend on where the
  // importer places it in the list.
  Util::apply_material(s->mMaterials[s->mMeshes[0]->mMaterialIndex]);
  ASSERT_NE(bound_texture(), 0);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 64);
  // The top-left texel is a dark seam of the plate.
  std::vector<GLubyte> texels(64 * 64 * 3);
  // A row is 64 * 3 = 192 bytes, a multiple of 8, so no pack alignment adds padding and the buffer
  // is filled exactly.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels[0], 30);
  EXPECT_EQ(texels[1], 50);
  EXPECT_EQ(texels[2], 60);
}

TEST(Texture, FileThatIsNoModelIsNoScene)
{
  const std::string dir = scratch_dir("not_a_model");
  write_file(dir + "/notes.txt", "this is not a model\n");
  // A file in no known format and a path with no file both end in a null scene, which callers can
  // test for.
  EXPECT_EQ(Util::loadasset((dir + "/notes.txt").c_str()), nullptr);
  EXPECT_EQ(Util::loadasset((dir + "/missing.obj").c_str()), nullptr);
}

}  // namespace
