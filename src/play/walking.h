#pragma once
// Walking with the keys w, s, a, d, r and f: a tap moves one step, a key held down walks at a
// steady speed for as long as it is held, whatever the system's key repeat and the frame rate.
// A held piece comes along.

// World units a held key walks in a second: the model's size.
const float WALKING_SPEED = 1.0f;

// True for the keys that walk.
bool walks(unsigned char key);
// The key went down: one step at once.
void start_walking(unsigned char key);
// Walks every held key up to the elapsed time now.
void keep_walking();
// The key came up: it walks up to now, then stops.
void stop_walking(unsigned char key);
// Every held key stops where it is: the keys' releases will go to another window.
void stop_all_walking();
