#pragma once
// The one window the GL tests draw into, opened before any test runs.

#include <array>
#include <vector>

#include <GL/gl.h>

#include "shell/state.h"

// Window pixel (origin bottom-left) where a world point lands through the game's camera.
Point2 project(const Point3& world);
std::array<int, 3> pixel_color(int x, int y);
// Every pixel's colour, bottom row first.
std::vector<std::array<int, 3>> frame_colours();
// Every stencil value of the frame, bottom row first.
std::vector<GLubyte> stencil_values();
bool is_background(const std::array<int, 3>& color);
// A frame of the pieces alone, with no piece highlighted, for comparing pictures of pieces.
void draw_frame_without_boxes();
