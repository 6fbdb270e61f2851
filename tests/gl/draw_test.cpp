// Frames drawn from vertex buffers against the same frames drawn one face at a time.

#include <gtest/gtest.h>

#include <cstdlib>

#include <GL/glu.h>
#include <assimp/cimport.h>

#include "drawing/display.h"
#include "drawing/materials.h"
#include "fixtures.h"
#include "gl_window.h"
#include "import/import.h"
#include "play/picking.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace {

// How the pieces were drawn before buffers: one glBegin for every face.
void draw_one_face_at_a_time(const aiMesh* mesh)
{
  // Normals decide the lighting: a mesh without them is drawn unlit, and through line 'textured'
  // below also gets no texture coordinates.
  const bool lit = mesh->mNormals != nullptr;
  if (lit) {
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
  }
  const bool textured = lit && mesh->HasTextureCoords(0);
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    // Indexed by the number of corners: 1 gives points, 2 lines, 3 triangles. The entry for 0 only
    // keeps the table in step, and the check against 3 keeps larger faces, drawn as polygons, from
    // reading past its end.
    const GLenum kind[] = {GL_POINTS, GL_POINTS, GL_LINES, GL_TRIANGLES};
    glBegin(face.mNumIndices <= 3 ? kind[face.mNumIndices] : GL_POLYGON);
    for (unsigned int c = 0; c < face.mNumIndices; ++c) {
      const unsigned int i = face.mIndices[c];
      // Colour, normal and texture coordinate must come before glVertex3fv, which takes the
      // current values. A mesh without colours sets none here and is drawn with whatever colour is
      // current.
      if (mesh->mColors[0]) glColor4fv(&mesh->mColors[0][i].r);
      if (lit) {
        glNormal3fv(&mesh->mNormals[i].x);
        if (textured) glTexCoord2f(mesh->mTextureCoords[0][i].x, 1.0f - mesh->mTextureCoords[0][i].y);
      }
      glVertex3fv(&mesh->mVertices[i].x);
    }
    glEnd();
  }
}

// The assembled pieces through the game's camera and lights, drawn the old way.
void draw_assembled_the_old_way()
{
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  set_view();
  for (const Model* piece : pieces) {
    // With the stencil test on, each pixel that passes the depth test takes the piece's id, so the
    // nearest piece's id is left for picking to compare.
    glStencilFunc(GL_ALWAYS, piece->id, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glPushMatrix();
    // Only the scale is applied, not the piece's offset or rotation, so the picture matches the
    // game's only while the pieces stand in their assembled places.
    glScalef(piece->scale, piece->scale, piece->scale);
    for (const Model::Part& part : piece->parts()) {
      const aiMesh* mesh = scene->mMeshes[part.mesh];
      Util::apply_material(scene->mMaterials[mesh->mMaterialIndex]);
      aiMatrix4x4 matrix = part.placement;
      // Assimp stores matrices row by row and glMultMatrixf reads them column by column. The
      // transpose works on a copy, so the part's own placement stays as it is.
      aiTransposeMatrix4(&matrix);
      glPushMatrix();
      glMultMatrixf(&matrix.a1);
      draw_one_face_at_a_time(mesh);
      glPopMatrix();
    }
    glPopMatrix();
  }
}

// The window's middle rows, clear of the texts.
std::vector<GLubyte> middle_rows()
{
  // Rows 100 to 499, so the window must be at least 500 high. At 900 wide this is 900 * 400 * 3 =
  // 1080000 bytes.
  std::vector<GLubyte> rgb(static_cast<size_t>(window_width) * 400 * 3);
  // Rows are packed without padding; at widths whose rows are not a multiple of 4 bytes, the
  // default alignment would write past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 100, window_width, 400, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// Counts pixels, not channels: the first channel more than 8 steps apart settles a pixel. Both
// pictures must be the same size, since b is read at a's indices.
size_t pixels_apart(const std::vector<GLubyte>& a, const std::vector<GLubyte>& b)
{
  size_t apart = 0;
  for (size_t p = 0; p < a.size(); p += 3) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(a[p + c] - b[p + c]) > 8) {
        ++apart;
        break;
      }
    }
  }
  return apart;
}

// Lets the tests demand that something was drawn, as two empty frames would also agree.
size_t model_pixels(const std::vector<GLubyte>& rgb)
{
  size_t model = 0;
  for (size_t p = 0; p < rgb.size(); p += 3) model += is_background({rgb[p], rgb[p + 1], rgb[p + 2]}) ? 0 : 1;
  return model;
}

// A quad textured red above and blue below (a TGA image written here), seen face on.
std::string two_colour_quad()
{
  const std::string dir = scratch_dir("two_colour_quad");
  std::string tga(18, '\0');
  tga[2] = 2;                              // uncompressed true colour
  tga[12] = 8, tga[14] = 8, tga[16] = 24;  // 8 x 8, 24 bits
  tga[17] = 0x20;                          // top row first
  for (int row = 0; row < 8; ++row) {
    // TGA stores blue, green, red, so the upper four rows are red. The explicit length of 3 is
    // needed because the literals contain zero bytes, which would otherwise end the string.
    for (int column = 0; column < 8; ++column) tga += row < 4 ? std::string("\0\0\xff", 3) : std::string("\xff\0\0", 3);
  }
  write_file(dir + "/half.tga", tga);
  write_file(dir + "/quad.mtl", "newmtl half\nKd 1 1 1\nmap_Kd half.tga\n");
  write_file(dir + "/quad.obj",
             "mtllib quad.mtl\nusemtl half\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
             "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n");
  return dir + "/quad.obj";
}

// An imported scene must go back to Assimp through aiReleaseImport, not through unique_ptr's plain
// delete.
struct ReleaseImport {
  void operator()(const aiScene* s) const { aiReleaseImport(s); }
};

TEST(Buffers, FramesLookAsWhenEveryFaceWasDrawnOnItsOwn)
{
  struct Case {
    const char* what;
    std::string model;
    const char* broken;  // MODEL_IS_BROKEN, or null
  } cases[] = {
      {"the textured robot", std::string(ASSETS) + "/robot/robot.gltf", nullptr},
      {"the figure", std::string(ASSETS) + "/figure.obj", nullptr},
      {"the figure wound the other way", std::string(ASSETS) + "/figure.obj", ""},
      {"a quad textured red above blue", two_colour_quad(), nullptr},
  };
  for (const Case& c : cases) {
    reset_game();
    reshape(900, 600);
    // The pointer is tested, not the text: null leaves the variable unset, while an empty string
    // still sets it.
    if (c.broken) setenv("MODEL_IS_BROKEN", c.broken, 1);
    set_fixed_gl_state();
    std::unique_ptr<const aiScene, ReleaseImport> imported(Util::loadasset(c.model.c_str()));
    ASSERT_NE(imported, nullptr) << c.what;
    scene = imported.get();
    face_the_model(scene);
    // The old way draws the pieces alone.
    floor_plane = FloorState();
    load_model(scene);
    draw_frame_without_boxes();
    const std::vector<GLubyte> buffered = middle_rows();
    // Picked before the old way draws, because that clears the stencil buffer and writes its own
    // ids.
    const int buffered_id = Util::inspect(window_width / 2, window_height / 2);
    draw_assembled_the_old_way();
    const std::vector<GLubyte> old = middle_rows();
    EXPECT_GT(model_pixels(old), 5000u) << c.what;
    // At most half a percent may differ: 360000 pixels / 200 gives a limit of 1800.
    EXPECT_LT(pixels_apart(buffered, old), old.size() / 3 / 200) << c.what;
    EXPECT_EQ(buffered_id, Util::inspect(window_width / 2, window_height / 2)) << c.what;
    EXPECT_NE(buffered_id, 0) << c.what;
    unsetenv("MODEL_IS_BROKEN");
    // The winding is GL state and the variable belongs to the process, so both are put back before
    // the next case.
    glFrontFace(GL_CCW);
    // Comes while the import is still alive, since the global scene points into it until the end
    // of this pass.
    reset_game();
  }
}

TEST(Buffers, PointsLinesColoursAndWireframesAsBefore)
{
  reset_game();
  reshape(900, 600);
  // A coloured triangle without normals, a mesh of lines, a mesh of points and a wireframe quad.
  aiMesh* coloured = make_mesh({{-1, -1, 0}, {0, -1, 0}, {-0.5f, 0, 0}}, {{0, 1, 2}});
  // Allocated with new[] because the mesh owns the array and frees it with delete[].
  coloured->mColors[0] = new aiColor4D[3]{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  aiMesh* lines = make_mesh({{0.2f, -1, 0}, {1, 0, 0}, {0.2f, 0, 0}}, {{0, 1}, {1, 2}});
  aiMesh* points = make_mesh({{-1, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0.5f, 0}}, {{0}, {1}, {2}});
  aiMesh* wire = make_mesh({{0.2f, 0.2f, 0}, {1, 0.2f, 0}, {1, 1, 0}, {0.2f, 1, 0}}, {{0, 1, 2, 3}});
  wire->mMaterialIndex = 1;
  aiNode* root = make_node("root", {});
  for (unsigned int m = 0; m < 4; ++m) add_child(root, make_node("part", {m}));
  auto s = make_scene(root, {coloured, lines, points, wire});
  // The new array takes over the first material's pointer, so only the old array is deleted, not
  // the material in it. The scene then owns both materials.
  aiMaterial** materials = new aiMaterial* [2] { s->mMaterials[0], new aiMaterial };
  delete[] s->mMaterials;
  s->mMaterials = materials;
  s->mNumMaterials = 2;
  const int wireframe = 1;
  s->mMaterials[1]->AddProperty(&wireframe, 1, AI_MATKEY_ENABLE_WIREFRAME);
  scene = s.get();
  face_the_model(scene);
  floor_plane = FloorState();
  load_model(scene);
  // The current colour outlasts a frame, and three of these meshes bring none of their own, so
  // both drawings start from the same white.
  glColor3f(1, 1, 1);
  draw_frame();
  const std::vector<GLubyte> buffered = middle_rows();
  glColor3f(1, 1, 1);
  draw_assembled_the_old_way();
  const std::vector<GLubyte> old = middle_rows();
  EXPECT_GT(model_pixels(old), 2000u);
  EXPECT_LT(pixels_apart(buffered, old), old.size() / 3 / 200);
  reset_game();
}

}  // namespace
