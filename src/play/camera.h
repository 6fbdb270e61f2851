#pragma once
// The player's first-person camera: an eye, a unit view direction and a unit up vector,
// steered by a horizontal and a vertical angle in degrees.

#include <assimp/types.h>

#include "util/geometry.h"

class Camera {
 public:
  // `init_target` and `init_up` are points; both directions are taken from the eye.
  Camera(aiVector3D init_position, aiVector3D init_target, aiVector3D init_up, float init_speed);

  aiVector3D position() const { return _position; }
  // The point one unit ahead of the eye.
  aiVector3D target() const { return _position + _target_direction; }
  aiVector3D up() const { return _up_direction; }

  // One step for 'w', 's', 'a', 'd' along the view, or 'r' and 'f' up and down the world's y
  // axis; returns the displacement (zero for any other key).
  aiVector3D on_keyboard(int key);
  // The same move by `distance` world units instead of one step.
  aiVector3D walk(int key, float distance);
  // World units of one step.
  float step() const { return _speed; }
  // Mouse-look by the pointer's offset from the window centre, in pixels.
  void on_mouse(int delta_x, int delta_y);
  // Pans the eye across the view plane by the movement from `old` to `now`.
  void on_motion(const Point2& old, const Point2& now);

 private:
  void init_angle();

  aiVector3D _position;
  aiVector3D _target_direction;
  aiVector3D _up_direction;
  float _angle_h;  // degrees; 0 looks along +x, 90 along -z
  float _angle_v;  // degrees; positive looks down
  float _speed;
};
