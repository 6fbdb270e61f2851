#pragma once
// The floor under the play area, and under the held piece its shadow with a thin line down to
// it, so that how high and how far off a piece stands reads at a glance.

// Draws the floor, fading with the distance from the model, and the held piece's shadow. They
// write no id and no depth: they are never picked, and a piece below the floor shows through.
// Nothing is drawn before a floor has been laid.
void draw_floor_and_shadow();
