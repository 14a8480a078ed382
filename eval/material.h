// The material balance: the running material of the ply record, an
// imbalance between knights, rooks and the pawns beside them, and a bonus
// for trading pieces when ahead. All from the view of one side.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "eval/trace.h"

namespace eval {

// (6 * knights - 12 * rooks) * (pawns - 5) for colour x.
std::int16_t imbalance(const Board& board, Colour x);

// Material without pawns (the king counts nothing anyway).
std::int16_t pieceMaterial(const PlyRecord& ply, const Board& board, Colour x);

// The bonus for side s, ahead (or behind) by d in material, for every piece
// the trailing side has traded off.
std::int16_t tradeBonus(const PlyRecord& ply, const Board& board, Colour s, int d);

// Material difference plus imbalance and trade bonus, from s's view; each
// part told to the sink.
template <typename Sink>
std::int16_t materialBalance(const PlyRecord& ply, const Board& board, Colour s, Sink& sink) {
    const Colour o = opponentOf(s);
    const int d = ply.material[s] - ply.material[o];
    const int ownImbalance = imbalance(board, s);
    const int otherImbalance = imbalance(board, o);
    const int bonus = tradeBonus(ply, board, s, d);
    sink.add(Term::material, s, ply.material[s]);
    sink.add(Term::material, o, ply.material[o]);
    sink.add(Term::imbalance, s, ownImbalance);
    sink.add(Term::imbalance, o, otherImbalance);
    addToFavoured(sink, Term::tradeBonus, s, bonus);
    return static_cast<std::int16_t>(d + ownImbalance - otherImbalance + bonus);
}

inline std::int16_t materialBalance(const PlyRecord& ply, const Board& board, Colour s) {
    NoTrace none;
    return materialBalance(ply, board, s, none);
}

}  // namespace eval
