#pragma once
// How many pieces the game handles.

// Piece ids are stored in an 8-bit stencil buffer, 0 meaning none: a model is cut into at most
// this many pieces, and a scene of more parts is not played.
constexpr int MAX_PIECES = 255;
