#pragma once
// One frame: the pieces through the camera, then what the HUD shows over them.

// The display callback: a frame, the swap, and a request for the next.
void display();
// Everything display() draws, without the swap: tests read the frame back from here.
void draw_frame();
// The projection and the camera's view, over the whole window.
void set_view();
