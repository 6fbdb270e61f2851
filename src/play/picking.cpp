// Reading back the piece under the crosshair.

#include "play/picking.h"

#include <GL/gl.h>

#include "shell/state.h"

void highlight(int id)
{
  // The old mark comes off first, so a piece that is pointed at again still ends up selected.
  if (Model* piece = piece_with_id(pointed)) piece->selected = false;
  pointed = piece_with_id(id) ? id : 0;
  if (Model* piece = piece_with_id(pointed)) piece->selected = true;
}

void pick_at_crosshair()
{
  pick_pending = false;
  if (grab == 0) highlight(Util::inspect(window_width / 2, window_height / 2));
}

namespace Util {

int inspect(int x, int y)
{
  // Stays 0, the value for no piece, if the read fails.
  GLubyte data = 0;
  glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &data);
  return data;
}

}  // namespace Util
