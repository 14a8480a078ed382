#include "eval/material.h"

#include "eval/tables.h"

namespace eval {

std::int16_t imbalance(const Board& board, Colour x) {
    const int pieces = IMBALANCE_KNIGHT * board.count(x, KNIGHT) + IMBALANCE_ROOK * board.count(x, ROOK);
    return static_cast<std::int16_t>(pieces * (board.count(x, PAWN) - IMBALANCE_PAWN_BASE));
}

std::int16_t pieceMaterial(const PlyRecord& ply, const Board& board, Colour x) {
    return static_cast<std::int16_t>(ply.material[x] - pieceValue[PAWN] * board.count(x, PAWN));
}

// Decided on the material difference alone: when the side ahead also leads
// in pieces (or the pieces are even), every piece the other side trades off
// brings the win closer. A small lead needs pawns to be worth anything.
std::int16_t tradeBonus(const PlyRecord& ply, const Board& board, Colour s, int d) {
    const Colour o = opponentOf(s);
    if (d > -TRADE_BONUS_MIN_LEAD && d < TRADE_BONUS_MIN_LEAD) return 0;
    const int ownPieces = pieceMaterial(ply, board, s);
    const int otherPieces = pieceMaterial(ply, board, o);
    const int pieceLead = ownPieces - otherPieces;
    if ((d > 0 && pieceLead < 0) || (d < 0 && pieceLead > 0)) return 0;
    if (d >= TRADE_BONUS_CLEAR_LEAD || (d > 0 && board.count(s, PAWN) >= TRADE_BONUS_MIN_PAWNS)) {
        return static_cast<std::int16_t>(TRADE_BONUS_MAX - otherPieces / TRADE_BONUS_DIVISOR);
    }
    if (d <= -TRADE_BONUS_CLEAR_LEAD || (d < 0 && board.count(o, PAWN) >= TRADE_BONUS_MIN_PAWNS)) {
        return static_cast<std::int16_t>(ownPieces / TRADE_BONUS_DIVISOR - TRADE_BONUS_MAX);
    }
    return 0;
}

}  // namespace eval
