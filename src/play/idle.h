#pragma once
// The idle step: frame rate, game clock, the end of a cut, and the opening sequence.

void idle();
