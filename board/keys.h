// Zobrist position keys: a random 64-bit number for every (piece, colour,
// square), the side to move, each castling right and each en-passant square.
// Keys are kept incrementally and are relative to the game's starting
// position, whose record holds key 0.
#pragma once

#include <cstdint>

#include "board/types.h"

struct KeyTables {
    std::uint64_t pieceKey[7][2][BOARD_SIZE];
    std::uint64_t sideKey;
    std::uint64_t castlingKey[4];
    std::uint64_t epKey[BOARD_SIZE];
};

extern KeyTables keyTables;
// Counts the calls of initKeys, so that a key computed from older tables can
// be recognised as such by the debug checks.
extern unsigned keyGeneration;

// One 15-bit draw of the program's single pseudo-random generator
// (board/random.h, seeded once at start-up).
int drawRandom15();

// Five 15-bit draws r1..r5 form r4*2^60 + r3*2^45 + r2*2^30 + r1*2^15 + r5.
std::uint64_t random64(int (*draw)() = drawRandom15);

// Draws all 837 keys in a fixed order; called once when the searcher is built.
void initKeys(int (*draw)() = drawRandom15);
