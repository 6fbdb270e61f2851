#pragma once
// What the window shows over the pieces.

#include <string>

// Window pixels as units, origin at the bottom-left, for drawing flat over the frame.
void set_pixel_projection();
// The boxes of the highlighted and the held piece, and the yellow outline of a piece that has
// just absorbed another; they write no id and no depth.
void draw_boxes();
// The finished model, turning slowly, in the top-right corner under the clock.
void draw_preview();
// The crosshair and the texts, over the frame, leaving the pieces' ids as they are.
void draw_overlay();
// "You Win! Time used: N", N in whole seconds of play.
std::string win_text();
// "Joined N of M", the joins made and the joins needed, drawn in the bottom-right corner; empty
// while the model is cut or when nothing needs joining.
std::string progress_text();
void render_string(const char* s, float x, float y, float z);
// Centres the finished model in its corner on the scene the pieces draw now.
void aim_preview();
// Shows or hides the finished model in the corner.
void toggle_preview();
