#pragma once
// What the game promises of any cut: pieces by the cut's rules, or a refusal in the game's words.
// Shared by the unit tests and the cut's fuzz target.

#include <string>

#include <assimp/scene.h>

// Cuts the first mesh of `scene` at `level` and, when the cut gives a playable scene, builds its
// pieces and their adjacency as the game does, then frees all of it. Returns what broke a rule,
// or an empty text when the cut kept every rule or refused the mesh as the game does.
std::string cut_outcome_fault(const aiScene* scene, int level);
// The pieces of a cut scene, one per child of its root; piece i's share of the source is mesh i.
unsigned int piece_count(const aiScene* cut);
// The area of the mesh's faces, lines and points counting none.
double mesh_area(const aiMesh* mesh);
