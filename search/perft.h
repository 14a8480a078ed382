// Perft: the number of move paths of a given length from the current
// position, the oracle for move generation and make/take-back. Illegal moves
// are generated and made like any other and count 0 below; a position with
// insufficient material ends the count as if it had no moves.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "movegen/generator.h"

std::uint64_t perft(Game& game, MoveGenerator& generator, int depth);

// The deepest perft the game's records and move stack leave room for.
int maxPerftDepth(const Game& game);
