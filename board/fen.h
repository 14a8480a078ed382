// Positions from Forsyth-Edwards Notation: piece placement, side to move,
// castling rights, en-passant square, half-move clock and move number. The
// reader is strict, since a position the engine cannot play from must be
// refused before it replaces the game: exactly one king each, no pawn on the
// first or last rank, no more promoted pieces than missing pawns, the side
// not to move not in check, castling rights only with king and rook at home,
// an en-passant square only behind a pawn that has just made a double step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "board/game.h"

// The six fields; the last two may be left out (half-move clock 0).
inline constexpr int FEN_FIELDS = 6;
inline constexpr int FEN_FIELDS_WITHOUT_COUNTERS = 4;

struct FenPosition {
    Board board;
    Colour sideToMove = WHITE;
    std::uint8_t castlingRights = 0;
    Square epSquare = 0;
    std::uint8_t fiftyCounter = 0;  // the half-move clock, at most FIFTY_MOVE_PLIES
    std::uint32_t moveNumber = 1;   // the move the position stands at; 1 when not given
};

// Reads `count` fields (4 or 6). Null when the position is valid, else the
// reason it is not; `position` is then of no use.
const char* readFen(const char* const* fields, int count, FenPosition& position);

// The longest FEN text the writer makes, with its NUL: 64 squares and 7
// slashes, the side, four castling letters, a square and two counters.
inline constexpr std::size_t FEN_TEXT_SIZE = 96;
using FenText = std::array<char, FEN_TEXT_SIZE>;

// The placement field of a board given square by square, rank 8 first:
// `letterAt(file, rank)` (each from 1) is the FEN letter of the piece
// there, ' ' for none; each character goes to `put`.
template <typename LetterAt, typename Put>
void writePlacement(LetterAt letterAt, Put put) {
    constexpr int SIDE = 8;
    for (int rank = SIDE; rank >= 1; --rank) {
        int empty = 0;
        for (int file = 1; file <= SIDE; ++file) {
            const char letter = letterAt(file, rank);
            if (letter == ' ') {
                ++empty;
                continue;
            }
            if (empty > 0) put(static_cast<char>('0' + empty));
            empty = 0;
            put(letter);
        }
        if (empty > 0) put(static_cast<char>('0' + empty));
        if (rank > 1) put('/');
    }
}

// The six fields of the game's current position: the board, the record's
// side to move, castling rights, en-passant square (only when a capture
// there is possible, as the game keeps it) and half-move clock, and the
// move number given.
FenText writeFen(const Game& game, std::uint32_t moveNumber);

// The position becomes the game's starting position (record 0, key 0).
void setUpFromFen(Game& game, const FenPosition& position);

// A position as the board set-up builds one (the console's `edit` does the
// same): the placement field, then optionally the side to move ("w" when
// absent). Castling rights follow from kings and rooks at home, there is no
// en-passant square, and only the piece lists' room is checked, not the
// material a real game allows. For the benchmarks' and the tests' positions.
// Null when the game holds the position, else the reason it does not.
const char* setUpFromPlacement(Game& game, const char* placementAndSide);
