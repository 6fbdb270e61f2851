// The same triangles as the game's frame, drawn as plainly as buffers allow: one buffer of
// positions and normals and one of indices per mesh, no materials, under the game's fixed state.
#define GL_GLEXT_PROTOTYPES

#include "bare_draw.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <assimp/cimport.h>

#include <chrono>
#include <vector>

#include "drawing/display.h"
#include "shell/state.h"

namespace {

// GL names of one mesh's two buffers. `count` is the number of indices, not of triangles, because
// that is what glDrawElements takes.
struct Buffers {
  GLuint vertices = 0, indices = 0;
  GLsizei count = 0;
};

// Needs a current GL context. Each vertex becomes six floats, the position and then the normal, a
// layout that the strides and offsets in `draw` must match.
Buffers upload(const aiMesh* mesh)
{
  std::vector<GLfloat> data;
  for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
    // A mesh without normals still gets three floats here, or the six-float stride would slip.
    const aiVector3D n = mesh->mNormals ? mesh->mNormals[v] : aiVector3D(0, 0, 1);
    data.insert(data.end(), {mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z, n.x, n.y, n.z});
  }
  std::vector<GLuint> indices;
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    // Points, lines and larger polygons are left out: GL_TRIANGLES reads indices in threes, so a
    // face of two would shift every triangle after it.
    if (mesh->mFaces[f].mNumIndices == 3)
      indices.insert(indices.end(), mesh->mFaces[f].mIndices, mesh->mFaces[f].mIndices + 3);
  }
  Buffers b;
  glGenBuffers(1, &b.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
  glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(GLfloat), data.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &b.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(GLuint), indices.data(), GL_STATIC_DRAW);
  b.count = static_cast<GLsizei>(indices.size());
  return b;
}

// `buffers` must come from `upload_pieces` with `pieces` and their parts unchanged since, as the
// two are matched by order alone.
void draw(const std::vector<Buffers>& buffers)
{
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  set_view();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  // Runs on across pieces: if the first has two parts it uses buffers 0 and 1, and the next piece
  // starts at 2.
  size_t k = 0;
  for (const Model* piece : pieces) {
    glPushMatrix();
    glScalef(piece->scale, piece->scale, piece->scale);
    for (const Model::Part& part : piece->parts()) {
      // Transposed in a copy, since assimp stores matrices by rows and glMultMatrixf reads
      // columns; the part's own placement stays as it was.
      aiMatrix4x4 matrix = part.placement;
      aiTransposeMatrix4(&matrix);
      glPushMatrix();
      glMultMatrixf(&matrix.a1);
      const Buffers& b = buffers[k++];
      glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
      // With a buffer bound, the pointer arguments are byte offsets into it: positions start at 0,
      // normals at 12, and vertices lie 24 bytes apart.
      glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), nullptr);
      glNormalPointer(GL_FLOAT, 6 * sizeof(GLfloat), reinterpret_cast<const void*>(3 * sizeof(GLfloat)));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
      glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
      glPopMatrix();
    }
    glPopMatrix();
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  // Left bound, these would make later GL calls that pass client memory treat their pointers as
  // offsets.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

std::vector<Buffers> upload_pieces()
{
  std::vector<Buffers> buffers;
  for (const Model* piece : pieces) {
    for (const Model::Part& part : piece->parts()) buffers.push_back(upload(scene->mMeshes[part.mesh]));
  }
  return buffers;
}

// Global because a GLUT display callback takes no arguments.
std::vector<Buffers> looped;

void draw_looped()
{
  draw(looped);
  glutSwapBuffers();
  glutPostRedisplay();
}

}  // namespace

void run_bare_loop()
{
  looped = upload_pieces();
  glutDisplayFunc(draw_looped);
  glutMainLoop();
}

double bare_frame_seconds(int frames)
{
  const std::vector<Buffers> buffers = upload_pieces();
  // One untimed frame, finished before the clock starts, keeps the uploads and first-use costs out
  // of the average.
  draw(buffers);
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) draw(buffers);
  // GL only queues the draws, so the clock may stop only once they have completed. `frames` must
  // be at least 1, as it divides the time.
  glFinish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  for (const Buffers& b : buffers) {
    glDeleteBuffers(1, &b.vertices);
    glDeleteBuffers(1, &b.indices);
  }
  return seconds;
}
