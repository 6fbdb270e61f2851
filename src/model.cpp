// Pieces: construction, drawing, adjacency, alignment and merging.

#include "model.h"

#include <GL/freeglut.h>
#include <assimp/cimport.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

// The box starts inside out, so the first vertex compared with it replaces both corners.
const aiVector3D EMPTY_BOX_MIN(1e10f, 1e10f, 1e10f);
const aiVector3D EMPTY_BOX_MAX(-1e10f, -1e10f, -1e10f);

float largest(const aiVector3D& v)
{
  return std::max(std::max(v.x, v.y), v.z);
}

// Zero corners also give GL_POLYGON, and an empty glBegin and glEnd pair draws nothing.
GLenum primitive_for(unsigned int corners)
{
  switch (corners) {
    case 1: return GL_POINTS;
    case 2: return GL_LINES;
    case 3: return GL_TRIANGLES;
    default: return GL_POLYGON;
  }
}

// Orders by x, then y, then z: (1, 2, 3) comes before (1, 3, 0). Equal positions end up side by
// side after a sort.
bool less_position(const aiVector3D& a, const aiVector3D& b)
{
  return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

// GL normalises the axis itself, so an unnormalised one turns the same way.
void gl_rotate(const Rotation3& r)
{
  glRotatef(Util::to_degree(static_cast<float>(r.angle)), static_cast<float>(r.axis.x()),
            static_cast<float>(r.axis.y()), static_cast<float>(r.axis.z()));
}

bool has_nan(const aiVector3D& v)
{
  return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

}  // namespace

// Works out the scale from the whole scene. Code that builds many pieces passes the scale in
// instead, as build_pieces does.
Model::Model(const aiScene* scene, const aiNode* node, aiMatrix4x4 transform)
    : Model(scene, node, transform, Util::scene_scale(scene))
{
}

// The mesh flags and matrices have one entry per mesh of the scene, not of the node. Pieces of one
// scene therefore share the same indices, which adjacent and merge depend on.
Model::Model(const aiScene* scene, const aiNode* node, aiMatrix4x4 transform, float scene_scale)
    : offset(0, 0, 0),
      bound(0, 0, 0),
      rotation(Vector3(0, 0, 1), 0.0),
      id(0),
      scale(scene_scale),
      _center(0, 0, 0),
      _box_min(0, 0, 0),
      _box_max(0, 0, 0),
      _scene(scene),
      _mesh(scene->mNumMeshes, false),
      _transform(scene->mNumMeshes)
{
  // The node's own matrix places its meshes as the author did; the box below uses it too.
  const aiMatrix4x4 placement = transform * node->mTransformation;
  for (unsigned int k = 0; k < node->mNumMeshes; ++k) {
    const unsigned int m = node->mMeshes[k];
    _mesh[m] = true;
    _transform[m] = placement;
  }
  _box_min = EMPTY_BOX_MIN;
  _box_max = EMPTY_BOX_MAX;
  Util::get_bounding_box_for_node(scene, node, &_box_min, &_box_max, &transform);
  // Centre and bound are in unscaled scene units, while radius is scaled and is the whole longest
  // side. A box from (0, 0, 0) to (4, 2, 1) at scale 0.5 has centre (2, 1, 0.5) and radius 2.
  _center = (_box_max + _box_min) * 0.5f;
  bound = _box_max - _box_min;
  radius = scale * largest(bound);
  selected = false;
}

Point3 Model::center() const
{
  // The offset is already in scaled units, so only the box centre is multiplied.
  const aiVector3D c = offset + _center * scale;
  return Point3(c.x, c.y, c.z);
}

// False for a piece whose meshes have all been taken by merge.
bool Model::holds_any_mesh() const
{
  return std::find(_mesh.begin(), _mesh.end(), true) != _mesh.end();
}

void Model::render() const
{
  // Each pixel drawn gets the piece's id in the stencil buffer. Fragments that fail the depth test
  // leave it alone, so the frontmost piece's id remains.
  glStencilFunc(GL_ALWAYS, id, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glPushMatrix();
  // GL applies the last transformation first: vertices are turned about the centre, then scaled,
  // then moved. The offset is therefore not scaled.
  glTranslatef(offset.x, offset.y, offset.z);
  glScalef(scale, scale, scale);
  // Drawn before the turn below because the box applies the rotation itself and would otherwise
  // turn twice.
  if (selected) draw_wire_box();
  turn_about_center();
  for (unsigned int i = 0; i < _mesh.size(); ++i) {
    if (_mesh[i]) draw_mesh(i);
  }
  glPopMatrix();
}

void Model::draw_wire_box() const
{
  glPushMatrix();
  glTranslatef(_center.x, _center.y, _center.z);
  gl_rotate(rotation);
  // Stretches a unit cube to the box's sides before it is turned and moved to the centre.
  glScalef(bound.x, bound.y, bound.z);
  glutWireCube(1.0);
  glPopMatrix();
}

void Model::turn_about_center() const
{
  // Read from the bottom up: the centre goes to the origin, the piece turns there, and the centre
  // goes back.
  glTranslatef(_center.x, _center.y, _center.z);
  gl_rotate(rotation);
  glTranslatef(-_center.x, -_center.y, -_center.z);
}

void Model::draw_mesh(unsigned int index) const
{
  const aiMesh* mesh = _scene->mMeshes[index];
  Util::apply_material(_scene->mMaterials[mesh->mMaterialIndex]);
  const bool lit = mesh->mNormals != nullptr;
  if (lit) {
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
  }
  const bool textured = lit && mesh->HasTextureCoords(0);
  aiMatrix4x4 matrix = _transform[index];
  // Assimp stores matrices by rows and GL reads them by columns. Only the local copy is
  // transposed.
  aiTransposeMatrix4(&matrix);
  glPushMatrix();
  glMultMatrixf(&matrix.a1);
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    glBegin(primitive_for(face.mNumIndices));
    for (unsigned int c = 0; c < face.mNumIndices; ++c) {
      // Hides the mesh index of the same name: from here on it is a vertex index.
      const unsigned int index = face.mIndices[c];
      // Colour, normal and texture coordinate must precede glVertex, which emits the vertex with
      // the values current at that moment.
      if (mesh->mColors[0]) glColor4fv(&mesh->mColors[0][index].r);
      if (lit) {
        glNormal3fv(&mesh->mNormals[index].x);
        if (textured) glTexCoord2f(mesh->mTextureCoords[0][index].x, 1.0f - mesh->mTextureCoords[0][index].y);
      }
      glVertex3fv(&mesh->mVertices[index].x);
    }
    glEnd();
  }
  glPopMatrix();
}

// Gives each position used by a face once, sorted, in the mesh's own coordinates: neither the node
// matrix nor the offset is applied.
std::vector<aiVector3D> Model::corner_positions() const
{
  std::vector<aiVector3D> corners;
  for (unsigned int i = 0; i < _mesh.size(); ++i) {
    if (!_mesh[i]) continue;
    const aiMesh* mesh = _scene->mMeshes[i];
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      for (unsigned int c = 0; c < face.mNumIndices; ++c) {
        // A NaN equals nothing, and would break the sort's ordering.
        const aiVector3D& v = mesh->mVertices[face.mIndices[c]];
        if (!has_nan(v)) corners.push_back(v);
      }
    }
  }
  std::sort(corners.begin(), corners.end(), less_position);
  // unique removes only neighbouring duplicates, so it needs the sort above.
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  return corners;
}

// Two pieces touch when they share a mesh or a corner with exactly equal coordinates. Positions
// are the meshes' own, so moving a piece in play does not change the answer.
bool Model::adjacent(const Model& target) const
{
  struct Entry {
    double x, y, z;
    bool mine;
  };
  std::vector<Entry> list;
  for (unsigned int i = 0; i < _mesh.size(); ++i) {
    const bool mine = _mesh[i];
    if (!mine && !target._mesh[i]) continue;
    if (mine && target._mesh[i]) return true;
    const aiMesh* mesh = _scene->mMeshes[i];
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      for (unsigned int c = 0; c < face.mNumIndices; ++c) {
        const aiVector3D& v = mesh->mVertices[face.mIndices[c]];
        if (!has_nan(v)) list.push_back({v.x, v.y, v.z, mine});
      }
    }
  }
  std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.x, a.y, a.z, a.mine) < std::tie(b.x, b.y, b.z, b.mine);
  });
  // Equal positions are neighbours now, so one with corners from both pieces shows up as a pair
  // with differing owners. Writing k + 1 keeps an empty list from wrapping below zero.
  for (size_t k = 0; k + 1 < list.size(); ++k) {
    const Entry& a = list[k];
    const Entry& b = list[k + 1];
    if (a.x == b.x && a.y == b.y && a.z == b.z && a.mine != b.mine) return true;
  }
  return false;
}

// Compares the vector between the two centres as modelled with the one after moving. Its length
// and direction must both nearly match; the pieces' own rotations do not enter.
bool Model::mergable(const Model& target) const
{
  const float s = scale;
  const aiVector3D origin_diff = _center * s - target._center * s;
  const aiVector3D now_diff = (offset + _center * s) - (target.offset + target._center * s);
  // This is a difference of squared lengths. Centres modelled 2 apart and now 2.01 apart give
  // about -0.04 and pass; at 2.05 they give about -0.2 and fail.
  const double disp = origin_diff.SquareLength() - now_diff.SquareLength();
  printf("disp=%.2lf\n", disp);
  if (std::fabs(disp) > 0.1) return false;
  const float dot = origin_diff * now_diff;
  const float lengths = origin_diff.Length() * now_diff.Length();
  // The product of two vectors above is their dot product, so this is the cosine of the angle
  // between them. The limit of 0.5 allows up to 60 degrees.
  const double cos = static_cast<double>(dot) / static_cast<double>(lengths);
  printf("cos=%.2lf\n", cos);
  // Coinciding centres give NaN, which fails the comparison and so counts as aligned.
  return !(cos < 0.5);
}

// Takes over the target's meshes with their matrices and leaves the target holding none. This
// piece's offset and rotation stay, and now apply to the meshes it gained.
void Model::merge(Model& target)
{
  for (unsigned int i = 0; i < _mesh.size(); ++i) {
    if (!target._mesh[i]) continue;
    _mesh[i] = true;
    target._mesh[i] = false;
    _transform[i] = target._transform[i];
  }
  _box_max = aiVector3D(std::max(_box_max.x, target._box_max.x), std::max(_box_max.y, target._box_max.y),
                        std::max(_box_max.z, target._box_max.z));
  _box_min = aiVector3D(std::min(_box_min.x, target._box_min.x), std::min(_box_min.y, target._box_min.y),
                        std::min(_box_min.z, target._box_min.z));
  // The centre is also the pivot for turning, so it moves with the joined box: x ranges 0 to 2 and
  // 2 to 6 become 0 to 6, with centre 3.
  _center = (_box_max + _box_min) * 0.5f;
  bound = _box_max - _box_min;
  radius = scale * largest(bound);
}
