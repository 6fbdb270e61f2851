// What the window shows over the pieces: the crosshair, the texts, the help, the pieces' boxes and
// the finished model in its corner.

#include "drawing/hud.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls.h"
#include "pieces/bounds.h"
#include "play/rules.h"
#include "shell/state.h"

namespace {

// A bar covering the whole pixels from (x0, y0) up to but not including (x1, y1), red over a dark
// rim one pixel wide, so that it reads crisp over any colour.
void draw_crosshair_arm(int x0, int y0, int x1, int y1)
{
  glColor3f(0, 0, 0);
  glRecti(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
  glColor3f(1, 0, 0);
  glRecti(x0, y0, x1, y1);
}

// Four arms around the centre, from 5 to 10 pixels out; the pixels within 3 of the centre stay
// clear, since picking reads there.
void draw_crosshair()
{
  const int cx = window_width / 2;
  const int cy = window_height / 2;
  draw_crosshair_arm(cx - 10, cy, cx - 4, cy + 1);
  draw_crosshair_arm(cx + 5, cy, cx + 11, cy + 1);
  draw_crosshair_arm(cx, cy - 10, cx + 1, cy - 4);
  draw_crosshair_arm(cx, cy + 5, cx + 1, cy + 11);
}

// A game without a level had no 7 s opening sequence to subtract.
float seconds_used()
{
  const float seconds = solved_time / 1000.0f;
  return opening_sequence ? seconds - 7 : seconds;
}

const void* const FONT = GLUT_BITMAP_HELVETICA_18;
const int LINE = 22;           // pixels from one line of text to the next
const int HELP_UNTIL = 15000;  // ms of game clock during which the help key is pointed out

int text_width(const std::string& s)
{
  return glutBitmapLength(const_cast<void*>(FONT), reinterpret_cast<const unsigned char*>(s.c_str()));
}

// The colour cycles with the clock, so the text shimmers from frame to frame, but every channel
// stays at half or more: bright on the dark background in every frame.
void set_win_colour()
{
  const float t = static_cast<float>(sys_time) / 300;
  const float third = 2.0943951f;
  glColor3f(0.75f + 0.25f * std::sin(t), 0.75f + 0.25f * std::sin(t + third), 0.75f + 0.25f * std::sin(t + 2 * third));
}

// The line in the top-left corner: the win, the cut under way, or the help key.
void draw_top_line()
{
  char str[96];
  if (status == SOLVED) {
    set_win_colour();
    render_string(win_text().c_str(), 0, window_height - 20, 0);
  } else if (status == CUTTING) {
    snprintf(str, sizeof str, "Cutting the model into %d pieces... %d s", cut_target,
             (elapsed_time() - cut_started) / 1000);
    render_string(str, 0, window_height - 20, 0);
  } else if (!hud.help && sys_time < HELP_UNTIL) {
    render_string("h: help", 0, window_height - 20, 0);
  }
}

// A line in the middle of the window, but never starting left of it: GL drops a whole text whose
// start lies outside the window.
void render_centred(const std::string& line, int y)
{
  render_string(line.c_str(), static_cast<float>(std::max(4, (window_width - text_width(line)) / 2)),
                static_cast<float>(y), 0);
}

// Over the bottom row; a hint too wide for the window goes on two lines, where it names the way.
void draw_hint()
{
  const std::size_t way = hud.hint.find("; ");
  if (text_width(hud.hint) <= window_width - 8 || way == std::string::npos) {
    render_centred(hud.hint, 6 + LINE);
    return;
  }
  render_centred(hud.hint.substr(0, way + 1), 6 + 2 * LINE);
  render_centred(hud.hint.substr(way + 2), 6 + LINE);
}

// The bottom row: the joins made against those needed on the right; over it, in the middle, a
// hint after a miss.
void draw_bottom_line()
{
  const std::string progress = progress_text();
  if (!progress.empty()) {
    render_string(progress.c_str(), static_cast<float>(window_width - text_width(progress) - 8), 6, 0);
  }
  if (!hud.hint.empty() && sys_time < hud.hint_until) {
    glColor3f(1, 0.85f, 0.3f);
    draw_hint();
  }
}

// The title, then each input and what it does, then what the floor and the hint tell.
std::vector<std::string> help_lines()
{
  std::vector<std::string> lines{"Controls"};
  for (const auto& control : CONTROLS) lines.push_back(std::string(control[0]) + ": " + control[1]);
  lines.push_back("");
  lines.push_back("The held piece's shadow on the floor shows how high and how far off it is.");
  lines.push_back("Its box turns green where letting it go would join it to a neighbour;");
  lines.push_back("after a miss, a line at the bottom says how far and which way it fits.");
  return lines;
}

// The controls, on a dark panel in the middle of the window.
void draw_help()
{
  const std::vector<std::string> help = help_lines();
  const int lines = static_cast<int>(help.size());
  int width = 0;
  for (const std::string& line : help) width = std::max(width, text_width(line));
  const int x = (window_width - width) / 2, top = window_height / 2 + lines * LINE / 2;
  glColor4f(0, 0, 0, 0.75f);
  glRecti(x - 16, top + 16, x + width + 16, top - lines * LINE - 8);
  for (int k = 0; k < lines; ++k) {
    if (k == 0) {
      glColor3f(1, 0.85f, 0.3f);
    } else {
      glColor3f(1, 1, 1);
    }
    render_string(help[k].c_str(), static_cast<float>(x), static_cast<float>(top - (k + 1) * LINE), 0);
  }
}

void draw_texts()
{
  char str[64];
  snprintf(str, sizeof str, "fps: %.2f", fps);
  glColor3f(1, 1, 1);
  render_string(str, 0, 6, 0);
  snprintf(str, sizeof str, "Time: %.2f", sys_time / 1000.0);
  render_string(str, static_cast<float>(window_width - text_width(str) - 8), window_height - 20, 0);
  draw_top_line();
  glColor3f(1, 1, 1);
  draw_bottom_line();
  if (hud.help) draw_help();
}

// A wire box in a colour of its own over a dark rim, unlit, so that it stands out on any model
// and on the background.
struct BoxStyle {
  float red, green, blue;
  float width;
};
const BoxStyle HIGHLIGHT_BOX{0.3f, 1, 1, 2};
const BoxStyle HELD_BOX{1, 0.35f, 1, 3};
const BoxStyle FITTING_BOX{0.3f, 1, 0.3f, 3};  // held where letting go would join it
const BoxStyle FLASH_BOX{1, 0.9f, 0.2f, 3};

void draw_box(const Model& piece, const BoxStyle& style)
{
  glLineWidth(style.width + 2);
  glColor3f(0, 0, 0);
  piece.draw_outline();
  glLineWidth(style.width);
  glColor3f(style.red, style.green, style.blue);
  piece.draw_outline();
  glLineWidth(1);
}

const BoxStyle& box_style(const Model& piece)
{
  if (piece.id != grab) return HIGHLIGHT_BOX;
  return fits_a_neighbour(piece.id - 1) ? FITTING_BOX : HELD_BOX;
}

}  // namespace

void set_pixel_projection()
{
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, window_width, 0, window_height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The boxes of the highlighted and the held piece, and the yellow outline of a piece that has
// just absorbed another. They write no id and no depth: picking sees only the pieces' surfaces,
// and a frame that puts back the pieces' kept picture finds the depths they left.
void draw_boxes()
{
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glStencilMask(0);
  glDepthMask(GL_FALSE);
  // A box drawn over another along the same edges (the flash over the highlight) shows on top.
  glDepthFunc(GL_LEQUAL);
  for (const Model* piece : pieces) {
    // A piece that another has absorbed while held draws nothing, and neither does its box.
    if (piece->selected && piece->holds_any_mesh()) draw_box(*piece, box_style(*piece));
  }
  const Model* flashing = piece_with_id(hud.flash + 1);
  if (flashing && sys_time < hud.flash_until) draw_box(*flashing, FLASH_BOX);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
}

// The finished model, turning slowly, in the top-right corner under the clock. It writes no
// piece id into the stencil buffer, so the crosshair picks what it picked without it.
void draw_preview()
{
  const int size = window_height / 4;
  const int x = window_width - size - 8, y = window_height - 28 - size;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, size, size);
  glViewport(x, y, size, size);
  glClearColor(0.18f, 0.18f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearColor(0.1f, 0.1f, 0.1f, 1);
  glStencilMask(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 0.1, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -2.2f);
  glRotatef(static_cast<float>(sys_time % 36000) / 100, 0, 1, 0);
  glTranslatef(-hud.preview_centre.x, -hud.preview_centre.y, -hud.preview_centre.z);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  for (const Model* piece : pieces) piece->render_assembled();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glStencilMask(0xFF);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, window_width, window_height);
}

void draw_overlay()
{
  set_pixel_projection();
  glDisable(GL_DEPTH_TEST);
  // The last material drawn may have left faces drawn as outlines; the overlay's are filled.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // The overlay leaves the pieces' ids as they are.
  glStencilMask(0);
  draw_crosshair();
  draw_texts();
  glStencilMask(0xFF);
}

std::string win_text()
{
  char str[64];
  snprintf(str, sizeof str, "You Win! Time used: %2.f", static_cast<double>(seconds_used()));
  return str;
}

std::string progress_text()
{
  const int needed = joins_needed();
  if (status == CUTTING || needed <= 0) return "";
  return "Joined " + std::to_string(merged) + " of " + std::to_string(needed);
}

void render_string(const char* s, float x, float y, float z)
{
  glRasterPos3f(x, y, z);
  const size_t length = strlen(s);
  for (size_t i = 0; i < length; ++i) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, s[i]);
}

void aim_preview()
{
  aiVector3D min, max;
  Util::get_bounding_box(scene, &min, &max);
  hud.preview_centre = (min + max) * (0.5f * Util::scene_scale(scene));
}

void toggle_preview()
{
  hud.preview = !hud.preview && scene;
  if (hud.preview) aim_preview();
}
