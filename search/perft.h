// Perft: the number of move paths of a given length from the current
// position, the oracle for move generation and make/take-back. Illegal moves
// are generated and made like any other and count 0 below; a position with
// insufficient material ends the count as if it had no moves.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "movegen/generator.h"

// Counts the last ply without making its moves.
std::uint64_t perft(Game& game, MoveGenerator& generator, int depth);

// The plain recursion that makes every move: the reference the fast count is
// tested against.
std::uint64_t perftByMaking(Game& game, MoveGenerator& generator, int depth);

// The deepest perft the game's records and move stack leave room for.
int maxPerftDepth(const Game& game);
