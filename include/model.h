#pragma once
// One piece of the puzzle: which meshes of the shared scene it draws, and where.

#include <vector>

#include <assimp/scene.h>

#include "util.h"

class Model {
 public:
  // `transform` is the product of the node's ancestors' transformations, root first.
  // The whole-scene scale is computed here; pass it in when building many pieces.
  Model(const aiScene* scene, const aiNode* node, aiMatrix4x4 transform);
  Model(const aiScene* scene, const aiNode* node, aiMatrix4x4 transform, float scene_scale);

  aiVector3D offset;   // displacement from the assembled place, world units
  aiVector3D bound;    // extent of the piece's own box, scene units
  Rotation3 rotation;  // about the piece's own centre

  // Draws the piece and writes its id into the stencil buffer where it is nearest.
  void render() const;
  // World position of the piece's centre; the rotation does not move it.
  Point3 center() const;

  int id;        // 1 + index in `pieces`; the stencil value
  float scale;   // world units per scene unit, shared by every piece of a scene
  float radius;  // largest side of the own box in world units
  bool selected;

  // True when the two pieces hold a common mesh or a common stored vertex position.
  bool adjacent(const Model& target) const;
  // True when the centres stand, within tolerance, as in the assembled model. Prints
  // "disp=" and, when the distance matches, "cos=".
  bool mergable(const Model& target) const;
  // Takes over the target's meshes and box; the target is left holding no mesh.
  void merge(Model& target);

  // Stored face-corner positions of the meshes this piece holds: sorted, without repeats.
  std::vector<aiVector3D> corner_positions() const;
  size_t mesh_slots() const { return _mesh.size(); }
  bool holds_mesh(unsigned int mesh) const { return _mesh[mesh]; }
  bool holds_any_mesh() const;

 private:
  void draw_wire_box() const;
  void turn_about_center() const;
  void draw_mesh(unsigned int index) const;

  aiVector3D _center, _box_min, _box_max;  // own box in scene coordinates
  const aiScene* _scene;                   // not owned
  std::vector<bool> _mesh;                 // per scene mesh: held by this piece
  std::vector<aiMatrix4x4> _transform;     // per scene mesh: matrix it is drawn with
};
