// The move record: eight bytes, of which the first four identify the move.
// It is a leaf type of the board's vocabulary; the board, the generator and
// the search all use it.
#pragma once

#include <cstdint>

#include "board/types.h"

// Flag bits of Move::flags.
inline constexpr std::uint16_t MOVE_DONE = 1;            // the picker skips the move
inline constexpr std::uint16_t MOVE_PV = 2;              // on the principal variation
inline constexpr std::uint16_t MOVE_ILLEGAL = 4;         // leaves the own king in check
inline constexpr std::uint16_t MOVE_THREAT_PENDING = 8;  // its threat bonus not yet added

struct Move {
    Square from = 0;
    Square to = 0;
    Square epPawnSquare = 0;         // square of the pawn taken en passant, else 0
    PieceType promotion = NO_PIECE;  // type a pawn becomes
    std::int16_t score = 0;          // ordering score, written by the move picker
    std::uint16_t flags = 0;

    // The four identity bytes as one word: table entries, the PV and the
    // hash move store and compare exactly these.
    std::uint32_t identity() const {
        return static_cast<std::uint32_t>(from) | static_cast<std::uint32_t>(to) << 8 |
               static_cast<std::uint32_t>(epPawnSquare) << 16 | static_cast<std::uint32_t>(promotion) << 24;
    }
    bool sameIdentity(const Move& other) const { return identity() == other.identity(); }
    bool sameSquares(const Move& other) const { return from == other.from && to == other.to; }
    bool isEmpty() const { return from == 0; }

    static Move fromIdentity(std::uint32_t id) {
        Move m;
        m.from = static_cast<Square>(id);
        m.to = static_cast<Square>(id >> 8);
        m.epPawnSquare = static_cast<Square>(id >> 16);
        m.promotion = static_cast<PieceType>(id >> 24);
        return m;
    }
};

static_assert(sizeof(Move) == 8, "a move record is eight bytes");

inline Move makeMoveRecord(Square from, Square to, Square epPawnSquare = 0, PieceType promotion = NO_PIECE) {
    Move m;
    m.from = from;
    m.to = to;
    m.epPawnSquare = epPawnSquare;
    m.promotion = promotion;
    return m;
}
