#pragma once
// The rules of joining and winning: which pieces may join, how a join passes on neighbours, and
// when the game is won.

// Fills `adjacent` from `pieces` and counts the connected groups.
void build_adjacent();
// Q has absorbed P: Q inherits P's neighbours, P has none.
void absorb_neighbours(int q, int p);
// Joins two neighbouring pieces, counted in `merged`: the one built from more pieces keeps where
// it stands and how it is turned, and on a tie the one that stayed; the other comes to it.
// Returns the index of the piece that holds both.
int join(int moved, int stayed);
// True when letting piece h go where it stands would join it to a neighbour.
bool fits_a_neighbour(int h);
// The game is won when every group has become one piece.
bool all_joined();
// Joins the game needs: pieces less the groups they form.
int joins_needed();
