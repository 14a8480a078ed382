// The end of a game by the rules: an illegal position, a draw by rule,
// checkmate or stalemate. It lives with the move generator because the last
// two need the position's moves; the front ends, the opening book and the
// tools ask it. The search scores finished positions itself, with its own
// counters, as it meets them.
#pragma once

#include "board/game.h"
#include "movegen/generator.h"

// Is the game over in its current position? True when it is, and the
// position's record is marked with what holds (ILLEGAL_POSITION, a draw by
// rule, CHECKMATE or STALEMATE); unless the position is illegal or drawn by
// rule its move list is generated, for the caller to use. Repetitions count
// as in the game: the third occurrence is a draw.
bool markEndOfGame(Game& game, MoveGenerator& generator);
