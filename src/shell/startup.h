#pragma once
// Start-up: checks the command line, opens the window, builds the game and runs it.

// The model's path and, optionally, a level; returns the process's status.
int run_game(int argc, char** argv);
// The GL state that stays fixed for the whole game.
void set_fixed_gl_state();
// The window's new size, which the next frame uses.
void reshape(int width, int height);
