// The adjacency of pieces, the groups it connects, and how it follows an absorption.

#include <algorithm>
#include <numeric>
#include <tuple>

#include "game.h"

namespace {

// Builds the symmetric matrix of touching pieces and keeps it current as pieces absorb one
// another. Touching is found twice over, by shared meshes and by exactly equal corner positions,
// and both feed the same matrix. The groups are counted once from the fresh matrix; an absorption
// changes the matrix but not that count, which the winning test relies on.
struct Corner {
  aiVector3D position;
  int piece;
};

bool by_position(const Corner& a, const Corner& b)
{
  return std::tie(a.position.x, a.position.y, a.position.z) < std::tie(b.position.x, b.position.y, b.position.z);
}

void link(int i, int j)
{
  if (i == j) return;
  adjacent[i][j] = true;
  adjacent[j][i] = true;
}

// Two pieces holding the same mesh touch without looking at a vertex.
void link_shared_meshes()
{
  // Slots are per scene mesh, so the first piece's count serves for all pieces.
  const size_t mesh_count = pieces.front()->mesh_slots();
  for (unsigned int m = 0; m < mesh_count; ++m) {
    std::vector<int> holders;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i]->holds_mesh(m)) holders.push_back(static_cast<int>(i));
    }
    for (size_t a = 0; a < holders.size(); ++a) {
      for (size_t b = a + 1; b < holders.size(); ++b) link(holders[a], holders[b]);
    }
  }
}

// One sort over every piece's distinct corner positions finds every shared position at once,
// instead of one sort per pair of pieces.
void link_shared_positions()
{
  std::vector<Corner> corners;
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (const aiVector3D& p : pieces[i]->corner_positions()) corners.push_back({p, static_cast<int>(i)});
  }
  std::stable_sort(corners.begin(), corners.end(), by_position);
  for (size_t begin = 0; begin < corners.size();) {
    size_t end = begin + 1;
    while (end < corners.size() && corners[end].position == corners[begin].position) ++end;
    // A piece lists a position once, so a run of three corners is three pieces and gives three
    // links.
    for (size_t a = begin; a < end; ++a) {
      for (size_t b = a + 1; b < end; ++b) link(corners[a].piece, corners[b].piece);
    }
    begin = end;
  }
}

int find_root(std::vector<int>& parent, int i)
{
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

int count_groups()
{
  const int n = static_cast<int>(pieces.size());
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  int groups = n;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      if (!adjacent[i][j]) continue;
      const int a = find_root(parent, i);
      const int b = find_root(parent, j);
      // Only a union of two different groups lowers the count: three mutually touching pieces go
      // from 3 to 1, and the third pair changes nothing.
      if (a != b) {
        parent[a] = b;
        --groups;
      }
    }
  }
  return groups;
}

}  // namespace

void build_adjacent()
{
  adjacent.assign(pieces.size(), std::vector<bool>(pieces.size(), false));
  if (!pieces.empty()) {
    link_shared_meshes();
    link_shared_positions();
  }
  piece_groups = count_groups();
}

void absorb_neighbours(int q, int p)
{
  const int n = static_cast<int>(adjacent.size());
  for (int k = 0; k < n; ++k) {
    // Copy the neighbours before the next loop wipes p's row and column.
    if (k != p && k != q && adjacent[k][p]) link(q, k);
  }
  for (int k = 0; k < n; ++k) {
    adjacent[p][k] = false;
    adjacent[k][p] = false;
  }
}

bool all_joined()
{
  // Each absorption removes one piece from a group, so 5 pieces in 2 groups need 3.
  return merged == static_cast<int>(pieces.size()) - piece_groups;
}
