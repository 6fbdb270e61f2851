#pragma once
// One piece of the puzzle: which meshes of the shared scene it draws, and where.

#include <vector>

#include <assimp/scene.h>

#include "util/geometry.h"
#include "util/limits.h"

// How two pieces' centres stand against how they stand in the assembled model, in world units:
// what the join tests.
struct Alignment {
  // This centre less the target's, in the assembled model, turned as the piece that would keep
  // its pose in a join is turned: where this centre belongs beside the target's now.
  aiVector3D origin_diff;
  aiVector3D now_diff;     // the same, as the two stand now
  double disp;             // squared length of origin_diff less that of now_diff
  double cos;              // cosine of the angle between the two; NaN when either is zero

  // The distance fits when the squared distances differ by at most this.
  static constexpr double DISTANCE_TOLERANCE = 0.1;
  // The direction fits within 60 degrees.
  static constexpr double DIRECTION_TOLERANCE = 0.5;
  bool distance_fits() const;
  // Coinciding centres give a NaN cosine, which counts as fitting.
  bool direction_fits() const;
  bool fits() const { return distance_fits() && direction_fits(); }
};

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
  // Draws the piece's box as a wire frame in the current colour and line width, turned with the
  // piece, under the stencil settings in force.
  void draw_outline() const;
  // Draws the piece's meshes as they stand in the assembled model, writing nothing but colour
  // and depth.
  void render_assembled() const;
  // World position of the piece's centre; the rotation does not move it.
  Point3 center() const;

  int id;        // 1 + index in `pieces`; the stencil value
  int members;   // pieces of the cut or parts of the model this piece has been built from
  float scale;   // world units per scene unit, shared by every piece of a scene
  float radius;  // largest side of the own box in world units
  bool selected;

  // A mesh of the scene and the matrix it is drawn with: a mesh that several nodes draw is held
  // once for each of them.
  struct Part {
    unsigned int mesh;
    aiMatrix4x4 placement;
    unsigned long order;  // parts are drawn in the order they were built, whichever piece holds them
    bool cap;             // closes the piece where the cut opened it: no part of the model's surface
  };

  // Scene units within which two surfaces touch: a thousandth of the model's size.
  double contact_distance() const;
  // True when the two pieces hold a common mesh, or when their surfaces, where the model puts
  // them, come within contact_distance() of each other; caps do not count. Pair by pair, face by
  // face: touching() finds the same for every pair of pieces at once.
  bool adjacent(const Model& target) const;
  // The piece that keeps where it stands and how it is turned when this one, carried, joins the
  // target, which stayed: the one built from more pieces, and on a tie the target.
  const Model& keeper(const Model& target) const { return members > target.members ? *this : target; }
  // True when the centres stand, within tolerance, as in the assembled model turned as the keeper
  // is. Prints "disp=" and, when the distance matches, "cos=".
  bool mergable(const Model& target) const;
  Alignment alignment(const Model& target) const;
  // Takes over the target's meshes and box; the target is left holding no mesh. The piece stays
  // where it is drawn, although its box, and so the point it turns about, grows.
  void merge(Model& target);

  const std::vector<Part>& parts() const { return _parts; }
  const aiScene* scene() const { return _scene; }
  bool holds_mesh(unsigned int mesh) const;
  bool holds_any_mesh() const { return !_parts.empty(); }

 private:
  // Pushes the matrix that moves and scales the piece.
  void push_placement() const;
  void draw_wire_box() const;
  void turn_about_center() const;
  void draw_mesh(const Part& part) const;

  aiVector3D _center, _box_min, _box_max;  // own box in scene coordinates
  const aiScene* _scene;                   // not owned
  std::vector<Part> _parts;
};
