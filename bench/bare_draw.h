#pragma once
// The game's pieces (global `pieces` of global `scene`) drawn from plain buffers, as a yardstick
// for the game's own frame.

// Seconds a frame of the bare draw takes, averaged over `frames` frames.
double bare_frame_seconds(int frames);
// Draws the bare frame over and over in GLUT's loop, swapping buffers after each, until the
// process is ended: the yardstick for the game's frames counted from outside.
void run_bare_loop();
