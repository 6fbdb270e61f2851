// The free first-person camera.

#include "play/camera.h"

#include <algorithm>
#include <cmath>

#include "util/numbers.h"

namespace {
const float MAX_PITCH = 89;  // degrees
}

Camera::Camera(aiVector3D init_position, aiVector3D init_target, aiVector3D init_up, float init_speed)
    : _position(init_position),
      _target_direction((init_target - init_position).Normalize()),
      _up_direction((init_up - init_position).Normalize()),
      _angle_h(0),
      _angle_v(0),
      _speed(init_speed)
{
  init_angle();
}

// The horizontal angle is the one that turns (1, 0, 0) about +y onto the view's horizontal part.
void Camera::init_angle()
{
  aiVector3D h_target(_target_direction.x, 0, _target_direction.z);
  if (h_target.SquareLength() == 0) {
    // Looking straight up or down: any heading will do; keep the start-up one, along -z.
    _angle_h = 90;
  } else {
    h_target.Normalize();
    const float a = std::asin(h_target.z);
    if (h_target.x < 0) {
      _angle_h = Util::to_degree(a) + 180;
    } else if (h_target.z >= 0) {
      _angle_h = 360 - Util::to_degree(a);
    } else {
      _angle_h = Util::to_degree(std::asin(-h_target.z));
    }
  }
  _angle_v = -Util::to_degree(std::asin(_target_direction.y));
}

aiVector3D Camera::on_keyboard(int key)
{
  return walk(key, _speed);
}

aiVector3D Camera::walk(int key, float distance)
{
  const aiVector3D old = _position;
  switch (key) {
    case 'w': _position += _target_direction * distance; break;
    case 's': _position -= _target_direction * distance; break;
    case 'a': _position += Util::cross(_up_direction, _target_direction) * distance; break;
    case 'd': _position += Util::cross(_target_direction, _up_direction) * distance; break;
    case 'r': _position += aiVector3D(0, 1, 0) * distance; break;
    case 'f': _position -= aiVector3D(0, 1, 0) * distance; break;
    default: break;
  }
  return _position - old;
}

// The direction is rebuilt from the two absolute angles each time, so no error accumulates.
void Camera::on_mouse(int delta_x, int delta_y)
{
  _angle_h = static_cast<float>(-delta_x) / 50 + _angle_h;
  // Past straight up or down the view would turn upside down.
  _angle_v = std::clamp(static_cast<float>(delta_y) / 50 + _angle_v, -MAX_PITCH, MAX_PITCH);
  const aiVector3D v_axis(0, 1, 0);
  _target_direction = Util::rotate(_angle_h, aiVector3D(1, 0, 0), v_axis).Normalize();
  const aiVector3D h_axis = Util::cross(v_axis, _target_direction).Normalize();
  _target_direction = Util::rotate(_angle_v, _target_direction, h_axis).Normalize();
  _up_direction = Util::cross(_target_direction, h_axis).Normalize();
}

void Camera::on_motion(const Point2& old, const Point2& now)
{
  const aiVector3D x_ai = Util::cross(_target_direction, _up_direction);
  const aiVector3D y_ai = Util::cross(x_ai, _target_direction);
  _position += x_ai * static_cast<float>(now.x() - old.x());
  _position += y_ai * static_cast<float>(now.y() - old.y());
}
