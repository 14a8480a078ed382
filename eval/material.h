// The material balance: the running material of the ply record, an
// imbalance between knights, rooks and the pawns beside them, and a bonus
// for trading pieces when ahead. All from the view of one side.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/game.h"

namespace eval {

// (6 * knights - 12 * rooks) * (pawns - 5) for colour x.
std::int16_t imbalance(const Board& board, Colour x);

// Material without pawns (the king counts nothing anyway).
std::int16_t pieceMaterial(const PlyRecord& ply, const Board& board, Colour x);

// The bonus for side s, ahead (or behind) by d in material, for every piece
// the trailing side has traded off.
std::int16_t tradeBonus(const PlyRecord& ply, const Board& board, Colour s, int d);

// Material difference plus imbalance and trade bonus, from s's view.
std::int16_t materialBalance(const PlyRecord& ply, const Board& board, Colour s);

}  // namespace eval
