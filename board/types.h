// The shared vocabulary of the engine: squares, piece types, colours and the
// fixed limits of the game record. Every other header builds on these names.
#pragma once

#include <cstdint>

// A square is an index into the 10x12 mailbox. With file f and rank r counted
// 1..8 the playing square is 10*(r+1)+f+1, so a1 = 22 and h8 = 99; every other
// index is a border square that stops rays and knight jumps.
using Square = std::uint8_t;

enum PieceType : std::uint8_t { NO_PIECE, PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING };

// Colour codes; a square's colour also tells empty (2) and off the board (3),
// so a border square never equals a side and never counts as empty.
enum Colour : std::uint8_t { WHITE, BLACK, EMPTY, OFF_BOARD };

// The two sides, for loops over both.
inline constexpr Colour SIDES[] = {WHITE, BLACK};

constexpr Colour opponentOf(Colour side) { return static_cast<Colour>(side ^ 1); }

inline constexpr int BOARD_SIZE = 121;

constexpr Square squareOf(int file, int rank) { return static_cast<Square>(10 * (rank + 1) + file + 1); }

constexpr bool isPlayingSquare(int s) { return s >= 22 && s <= 99 && s % 10 >= 2; }

// Squares named by the castling rules and the tests.
// clang-format off
enum : Square {
    A1 = 22, B1, C1, D1, E1, F1, G1, H1,
    A2 = 32, B2, C2, D2, E2, F2, G2, H2,
    A3 = 42, B3, C3, D3, E3, F3, G3, H3,
    A4 = 52, B4, C4, D4, E4, F4, G4, H4,
    A5 = 62, B5, C5, D5, E5, F5, G5, H5,
    A6 = 72, B6, C6, D6, E6, F6, G6, H6,
    A7 = 82, B7, C7, D7, E7, F7, G7, H7,
    A8 = 92, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

// Castling-rights bits, also the values castlingKind() returns.
inline constexpr std::uint8_t WHITE_KING_SIDE = 1;
inline constexpr std::uint8_t WHITE_QUEEN_SIDE = 2;
inline constexpr std::uint8_t BLACK_KING_SIDE = 4;
inline constexpr std::uint8_t BLACK_QUEEN_SIDE = 8;
inline constexpr std::uint8_t ALL_CASTLING_RIGHTS = 15;

// Fixed limits of the game record: game plies and search plies share both.
inline constexpr int MAX_PLIES = 2000;
inline constexpr int MOVE_STACK_SIZE = 80000;
// No position yields more pseudo-legal moves than this (16 pieces, each at
// most a queen's 27 moves), so a list that starts this far from the end of
// the move stack always fits.
inline constexpr int MAX_MOVES_PER_POSITION = 512;

// Material by piece type; the king counts nothing.
inline constexpr std::int16_t pieceValue[8] = {0, 100, 325, 325, 500, 975, 0, 0};
