#pragma once
// Keyboard and mouse: walking, looking, grabbing, turning, joining and solving.

#include "util/geometry.h"

void onKeyboard(unsigned char key, int x, int y);
// The end of a walking key's hold.
void onKeyboardUp(unsigned char key, int x, int y);
// The pointer has entered or left the window.
void onEntry(int state);
void onMouse(int button, int state, int x, int y);
void onMotion(int x, int y);
void onPassiveMouse(int x, int y);
// Turns the held piece by the arcball's turn from window point `old` to `now`.
void arcball_rotate(const Point2& old, const Point2& now);
