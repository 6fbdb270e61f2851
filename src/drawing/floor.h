#pragma once
// The floor under the play area, and under the held piece its shadow with a thin line down to
// it, so that how high and how far off a piece stands reads at a glance. Neither writes an id or
// a depth: they are never picked. Nothing is drawn before a floor has been laid.

// The floor, fading with the distance from the model. Drawn before the pieces, which are drawn
// over it wherever they are: a piece below the floor shows through it.
void draw_floor();
// The held piece's shadow on the floor and the line down to it, after the pieces, hidden where a
// piece stands in front of them.
void draw_held_shadow();
