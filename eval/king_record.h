// The king records of an evaluation: where each king stands and whether it
// still needs shelter. A king needs shelter (kingSafety) while its own side
// keeps pawns to hide behind and the enemy keeps enough pieces to attack
// with; otherwise the position counts as an endgame for that king, and the
// pawn, development and king terms change their minds about it.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/geometry.h"
#include "board/types.h"

namespace eval {

struct KingRecord {
    Square square = 0;
    std::uint8_t file = 0;
    std::uint8_t rank = 0;
    Colour colour = WHITE;
    Colour enemy = BLACK;
    std::uint8_t kingSafety = 0;  // 1: a middlegame king
};

// Enough attackers for the king of x to fear: two heavy pieces, one heavy
// piece with a minor, or three minors; and x has at least two pawns.
inline bool needsKingSafety(const Board& board, Colour x) {
    constexpr int MIN_OWN_PAWNS = 2;
    constexpr int MIN_MINORS_WITHOUT_HEAVY = 3;
    const Colour y = opponentOf(x);
    if (board.count(x, PAWN) < MIN_OWN_PAWNS) return false;
    const int heavy = board.count(y, ROOK) + board.count(y, QUEEN);
    const int minors = board.count(y, KNIGHT) + board.count(y, BISHOP);
    if (heavy >= 2) return true;
    if (heavy == 1) return minors >= 1;
    return minors >= MIN_MINORS_WITHOUT_HEAVY;
}

inline KingRecord makeKingRecord(const Board& board, Colour x) {
    KingRecord k;
    k.square = board.kingSquare(x);
    k.file = static_cast<std::uint8_t>(fileOf(k.square));
    k.rank = static_cast<std::uint8_t>(rankOf(k.square));
    k.colour = x;
    k.enemy = opponentOf(x);
    k.kingSafety = needsKingSafety(board, x) ? 1 : 0;
    return k;
}

}  // namespace eval
