// Walking: a step for a tap, a steady speed while a key is held.

#include "play/walking.h"

#include <algorithm>
#include <cstring>

#include "play/camera.h"
#include "shell/state.h"

namespace {

void walk(unsigned char key, float distance)
{
  const aiVector3D d = camera.walk(key, distance);
  if (Model* held = piece_with_id(grab)) held->offset += d;
  request_pick();
}

// The first step covers the first moments of a hold, so a tap and a short hold both move one
// step, and from then on the distance grows with the time held.
void walk_up_to_now(HeldKey& held)
{
  const float seconds = static_cast<float>(elapsed_time() - held.down_at) / 1000;
  const float due = std::max(camera.step(), WALKING_SPEED * seconds);
  if (due <= held.walked) return;
  walk(held.key, due - held.walked);
  held.walked = due;
}

std::vector<HeldKey>::iterator find_held(unsigned char key)
{
  return std::find_if(held_keys.begin(), held_keys.end(), [key](const HeldKey& h) { return h.key == key; });
}

}  // namespace

bool walks(unsigned char key)
{
  return key != 0 && std::strchr("wsadrf", key) != nullptr;
}

void start_walking(unsigned char key)
{
  // A second press without a release between (the system's key repeat, where it gets through)
  // is the same hold.
  if (find_held(key) != held_keys.end()) return;
  walk(key, camera.step());
  held_keys.push_back({key, elapsed_time(), camera.step()});
}

void keep_walking()
{
  for (HeldKey& held : held_keys) walk_up_to_now(held);
}

void stop_walking(unsigned char key)
{
  const auto held = find_held(key);
  if (held == held_keys.end()) return;
  walk_up_to_now(*held);
  held_keys.erase(held);
}

void stop_all_walking()
{
  held_keys.clear();
}
