// The root's move from the tablebases: when the tables know the position,
// every legal move is judged by the position it leads to, and the move that
// keeps the best result is played: the fastest mate when winning, a draw
// when one can be kept, the slowest mate when losing. No search is needed.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/move.h"
#include "movegen/generator.h"
#include "search/tablebases.h"

struct TablebaseRootMove {
    Move move{};     // identity bytes
    int score = 0;   // as the search scores the root: a mate counted from it, 0 for a draw
    int probes = 0;  // positions the tables were asked about
};

// Ranks the legal moves of the game's current position (only those of
// `allowed` when `allowedCount` > 0) by the tables. False when the tables
// may not know the position, when it has no legal move, or when they do not
// know a position one of its moves leads to; the game is left in its position.
bool chooseTablebaseMove(Game& game, MoveGenerator& generator, const Tablebases& tables, const Move* allowed,
                         int allowedCount, TablebaseRootMove& choice);
