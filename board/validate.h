// Validation of stored moves. The transposition table and the hash move
// remember moves by their four identity bytes; such a move was generated in
// some position with the same key, which need not be this one (keys collide,
// and they are relative to the game's starting position). Before the search
// makes a remembered move it asks here whether the move is exactly one the
// generator could produce in the current position.
#pragma once

#include "board/game.h"
#include "board/move.h"

// True when makeMove may be given m in the position of n (the current
// record, whose check marks are set): the piece on `from` belongs to the side
// to move and can make the move by the rules of movement, and the en-passant
// and promotion bytes are the ones the generator would write. Pseudo-legal:
// a pinned piece may still leave its line; the search tests legality after
// making the move.
bool isValidStoredMove(const PlyRecord& n, const Move& m);
