// The Polyglot key of a position: the 64-bit key by which a Polyglot opening
// book (.bin) finds the position, the XOR of the format's published random
// numbers for each piece on its square, each castling right, the file of an
// en-passant capture the side to move could make, and white to move.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/game.h"

inline constexpr int POLYGLOT_RANDOM_COUNT = 781;
// The sections of the random table.
inline constexpr int POLYGLOT_CASTLING_OFFSET = 768;
inline constexpr int POLYGLOT_EN_PASSANT_OFFSET = 772;
inline constexpr int POLYGLOT_TURN_OFFSET = 780;

extern const std::array<std::uint64_t, POLYGLOT_RANDOM_COUNT> POLYGLOT_RANDOM;

// The key of the board with the record's side to move, castling rights and
// en-passant square (kept only when a pawn of the side to move stands beside
// the pawn that passed it, as the format asks).
std::uint64_t polyglotKey(const Board& board, const PlyRecord& ply);
