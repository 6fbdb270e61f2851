// Pieces: construction, alignment, merging and drawing.

#include "pieces/model.h"

#include <GL/freeglut.h>
#include <assimp/cimport.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "drawing/materials.h"
#include "drawing/meshes.h"
#include "pieces/bounds.h"
#include "util/cap_material.h"
#include "util/numbers.h"

namespace {

const aiVector3D EMPTY_BOX_MIN(1e10f, 1e10f, 1e10f);
const aiVector3D EMPTY_BOX_MAX(-1e10f, -1e10f, -1e10f);

float largest(const aiVector3D& v)
{
  return std::max(std::max(v.x, v.y), v.z);
}

Vector3 to_vector(const aiVector3D& v)
{
  return Vector3(v.x, v.y, v.z);
}

aiVector3D to_ai(const Vector3& v)
{
  return aiVector3D(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}

// v turned by r (Rodrigues' formula); an axis of length zero turns nothing.
Vector3 turned(const Rotation3& r, const Vector3& v)
{
  const double length = std::sqrt(r.axis.squared_length());
  if (!(length > 0)) return v;
  const Vector3 k = r.axis / length;
  const double c = std::cos(r.angle), s = std::sin(r.angle);
  return v * c + CGAL::cross_product(k, v) * s + k * ((k * v) * (1 - c));
}

// GL normalises the axis itself, so an unnormalised one turns the same way.
void gl_rotate(const Rotation3& r)
{
  glRotatef(Util::to_degree(static_cast<float>(r.angle)), static_cast<float>(r.axis.x()),
            static_cast<float>(r.axis.y()), static_cast<float>(r.axis.z()));
}

}  // namespace

Model::Model(const aiScene* scene, const aiNode* node, aiMatrix4x4 transform)
    : Model(scene, node, transform, Util::scene_scale(scene))
{
}

Model::Model(const aiScene* scene, const aiNode* node, aiMatrix4x4 transform, float scene_scale)
    : offset(0, 0, 0),
      bound(0, 0, 0),
      rotation(Vector3(0, 0, 1), 0.0),
      id(0),
      members(1),
      scale(scene_scale),
      _center(0, 0, 0),
      _box_min(0, 0, 0),
      _box_max(0, 0, 0),
      _scene(scene)
{
  // The node's own matrix places its meshes as the author did; the box below uses it too.
  const aiMatrix4x4 placement = transform * node->mTransformation;
  // Coinciding surfaces of different parts show whichever is drawn first: joins must not change
  // which, so every part keeps its place in the drawing order of the whole model.
  // Pieces are also built on the cut's thread, while the window's thread may build its own.
  static std::atomic<unsigned long> next_order{0};
  for (unsigned int k = 0; k < node->mNumMeshes; ++k) {
    const unsigned int mesh = node->mMeshes[k];
    _parts.push_back({mesh, placement, next_order++, Util::is_cap(scene, scene->mMeshes[mesh])});
  }
  _box_min = EMPTY_BOX_MIN;
  _box_max = EMPTY_BOX_MAX;
  Util::get_bounding_box_for_node(scene, node, &_box_min, &_box_max, &transform);
  _center = (_box_max + _box_min) * 0.5f;
  bound = _box_max - _box_min;
  radius = scale * largest(bound);
  selected = false;
}

Point3 Model::center() const
{
  const aiVector3D c = offset + _center * scale;
  return Point3(c.x, c.y, c.z);
}

bool Model::holds_mesh(unsigned int mesh) const
{
  return std::any_of(_parts.begin(), _parts.end(), [mesh](const Part& part) { return part.mesh == mesh; });
}

double Model::contact_distance() const
{
  return scale > 0 ? 0.001 / scale : 0;
}

bool Alignment::distance_fits() const
{
  return !(std::fabs(disp) > DISTANCE_TOLERANCE);
}

bool Alignment::direction_fits() const
{
  return !(cos < DIRECTION_TOLERANCE);
}

Alignment Model::alignment(const Model& target) const
{
  const float s = scale;
  Alignment a;
  // The keeper draws the other's meshes turned with its own: the place of the other beside it
  // turns with it.
  a.origin_diff = to_ai(turned(keeper(target).rotation, to_vector(_center * s - target._center * s)));
  a.now_diff = (offset + _center * s) - (target.offset + target._center * s);
  a.disp = a.origin_diff.SquareLength() - a.now_diff.SquareLength();
  const float dot = a.origin_diff * a.now_diff;
  const float lengths = a.origin_diff.Length() * a.now_diff.Length();
  a.cos = static_cast<double>(dot) / static_cast<double>(lengths);
  return a;
}

bool Model::mergable(const Model& target) const
{
  const Alignment a = alignment(target);
  printf("disp=%.2lf\n", a.disp);
  if (!a.distance_fits()) return false;
  printf("cos=%.2lf\n", a.cos);
  return a.direction_fits();
}

void Model::merge(Model& target)
{
  for (const Part& part : target._parts) {
    // A mesh both hold at the same place is drawn once.
    const bool held = std::any_of(_parts.begin(), _parts.end(), [&part](const Part& mine) {
      return mine.mesh == part.mesh && mine.placement == part.placement;
    });
    if (!held) _parts.push_back(part);
  }
  std::stable_sort(_parts.begin(), _parts.end(), [](const Part& a, const Part& b) { return a.order < b.order; });
  target._parts.clear();
  members += target.members;
  target.members = 0;
  const aiVector3D old_center = _center;
  _box_max = aiVector3D(std::max(_box_max.x, target._box_max.x), std::max(_box_max.y, target._box_max.y),
                        std::max(_box_max.z, target._box_max.z));
  _box_min = aiVector3D(std::min(_box_min.x, target._box_min.x), std::min(_box_min.y, target._box_min.y),
                        std::min(_box_min.z, target._box_min.z));
  _center = (_box_max + _box_min) * 0.5f;
  bound = _box_max - _box_min;
  radius = scale * largest(bound);
  // A vertex v is drawn at offset + scale (c + R (v - c)): moving the turning point c to the
  // new centre c' is made up for by scale (I - R)(c - c') on the offset.
  const Vector3 moved = to_vector(old_center - _center);
  offset += to_ai((moved - turned(rotation, moved)) * scale);
}

void Model::render() const
{
  // An id the stencil's byte cannot hold (the whole model shown during a cut may have more parts)
  // is not written: picking then names no part rather than the wrong one.
  glStencilFunc(GL_ALWAYS, id <= MAX_PIECES ? id : 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  push_placement();
  turn_about_center();
  for (const Part& part : _parts) draw_mesh(part);
  glPopMatrix();
}

void Model::draw_outline() const
{
  push_placement();
  draw_wire_box();
  glPopMatrix();
}

void Model::push_placement() const
{
  glPushMatrix();
  glTranslatef(offset.x, offset.y, offset.z);
  glScalef(scale, scale, scale);
}

void Model::render_assembled() const
{
  glPushMatrix();
  glScalef(scale, scale, scale);
  for (const Part& part : _parts) draw_mesh(part);
  glPopMatrix();
}

void Model::draw_wire_box() const
{
  glPushMatrix();
  glTranslatef(_center.x, _center.y, _center.z);
  gl_rotate(rotation);
  glScalef(bound.x, bound.y, bound.z);
  glutWireCube(1.0);
  glPopMatrix();
}

void Model::turn_about_center() const
{
  glTranslatef(_center.x, _center.y, _center.z);
  gl_rotate(rotation);
  glTranslatef(-_center.x, -_center.y, -_center.z);
}

void Model::draw_mesh(const Part& part) const
{
  const aiMesh* mesh = _scene->mMeshes[part.mesh];
  Util::apply_material(_scene->mMaterials[mesh->mMaterialIndex]);
  aiMatrix4x4 matrix = part.placement;
  aiTransposeMatrix4(&matrix);
  glPushMatrix();
  glMultMatrixf(&matrix.a1);
  Draw::mesh(mesh);
  glPopMatrix();
}
