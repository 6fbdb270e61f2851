// The rules of joining and winning, on the game's pieces and their adjacency.

#include "play/rules.h"

#include <utility>

#include "pieces/adjacency.h"
#include "shell/state.h"

void build_adjacent()
{
  Touching found = touching(pieces);
  adjacent = std::move(found.adjacent);
  piece_groups = found.groups;
}

void absorb_neighbours(int q, int p)
{
  const int n = static_cast<int>(adjacent.size());
  for (int k = 0; k < n; ++k) {
    // Skipping q keeps it from becoming its own neighbour; writing both directions keeps a
    // symmetric table symmetric.
    if (k != p && k != q && adjacent[k][p]) adjacent[q][k] = adjacent[k][q] = true;
  }
  // With its row and column cleared, p no longer turns up when neighbours are searched for.
  for (int k = 0; k < n; ++k) {
    adjacent[p][k] = false;
    adjacent[k][p] = false;
  }
}

int join(int moved, int stayed)
{
  // Compared by address, to learn which of the two indices the keeper has.
  const bool moved_keeps = &pieces[moved]->keeper(*pieces[stayed]) == pieces[moved];
  const int keeper = moved_keeps ? moved : stayed;
  const int joiner = moved_keeps ? stayed : moved;
  ++merged;
  pieces[keeper]->merge(*pieces[joiner]);
  absorb_neighbours(keeper, joiner);
  return keeper;
}

bool fits_a_neighbour(int h)
{
  for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
    if (i != h && adjacent[i][h] && pieces[h]->alignment(*pieces[i]).fits()) return true;
  }
  return false;
}

int joins_needed()
{
  // A group of k pieces takes k - 1 joins: 10 pieces in 3 groups need 7.
  return static_cast<int>(pieces.size()) - piece_groups;
}

bool all_joined()
{
  return merged == joins_needed();
}
