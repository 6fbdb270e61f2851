// The idle step: frame rate, game clock, and the opening sequence of a cut game.

#include "play/idle.h"

#include <chrono>
#include <thread>
#include <vector>

#include "play/walking.h"
#include "shell/cut_session.h"
#include "shell/state.h"
#include "util/numbers.h"

namespace {

const int OBSERVE_UNTIL = 5000;  // ms of game clock showing the assembled model
const int EXPLODE_UNTIL = 7000;  // ms of game clock at which play begins
// While the model is cut, frames come at most this often: enough to look and walk smoothly,
// and the cores go to the cut.
const int CUT_FRAME_MS = 62;

void measure_frame_rate()
{
  ++idle_state.frames;
  const int now = elapsed_time();
  const int during = now - idle_state.measured_at;
  if (during > 999) {
    fps = static_cast<float>(idle_state.frames * 1000.0 / during);
    idle_state.frames = 0;
    idle_state.measured_at = now;
  }
}

// Each piece flies to up to twice its own extent along each axis and spins about a random axis.
void set_up_explosion(std::vector<aiVector3D>& offsets, std::vector<float>& vang)
{
  offsets.assign(pieces.size(), aiVector3D(0, 0, 0));
  vang.assign(pieces.size(), 0.0f);
  for (size_t i = 0; i < pieces.size(); ++i) {
    Model* m = pieces[i];
    offsets[i] = m->bound * 2.0f;
    offsets[i].x *= Util::random(-m->scale, m->scale);
    offsets[i].y *= Util::random(-m->scale, m->scale);
    offsets[i].z *= Util::random(-m->scale, m->scale);
    vang[i] = Util::random(15.707963f, 62.831852f);
    const float a = Util::random(0, 1);
    const float b = Util::random(0, 1);
    const float c = Util::random(0, 1);
    m->rotation = Rotation3(Vector3(a, b, c), 0.0);
  }
}

// The pose depends on the game clock alone, whatever the frame rate.
void explode()
{
  std::vector<aiVector3D>& offsets = idle_state.flight;
  std::vector<float>& vang = idle_state.spin;
  if (status == OBSERVING) set_up_explosion(offsets, vang);
  status = EXPLODING;
  for (size_t i = 0; i < pieces.size(); ++i) {
    Model* m = pieces[i];
    m->offset = offsets[i] * static_cast<float>(sys_time - OBSERVE_UNTIL);
    m->offset *= 1.0f / 2000;
    m->rotation.angle = vang[i] * (static_cast<float>(sys_time) / 2000);
  }
  request_pick();
}

// Sleeps out what is left of the frame's share of time since the last frame during the cut.
void pace_cut_frames()
{
  const int wait = idle_state.cut_frame_at + CUT_FRAME_MS - elapsed_time();
  if (wait > 0 && wait <= CUT_FRAME_MS) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  idle_state.cut_frame_at = elapsed_time();
}

}  // namespace

void idle()
{
  measure_frame_rate();
  keep_walking();
  if (status == CUTTING) {
    if (cut_worker.finished()) {
      finish_cut();
    } else {
      pace_cut_frames();
    }
    return;
  }
  sys_time = elapsed_time() - start_time;
  if (status == SOLVED || status == SOLVING) return;
  if (sys_time <= OBSERVE_UNTIL) {
    status = OBSERVING;
  } else if (sys_time <= EXPLODE_UNTIL) {
    explode();
  } else {
    status = SOLVING;
  }
}
