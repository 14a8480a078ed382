/*
 * Turns 15-bit draws into the Zobrist tables, which come out the same each time for a given
 * sequence of draws.
 */
#include "board/keys.h"

#include "board/random.h"

KeyTables keyTables{};
unsigned keyGeneration = 0;

// The low 15 bits, all that the C library's rand() promises everywhere.
int drawRandom15() { return static_cast<int>(drawRandom31() & 0x7FFF); }

std::uint64_t random64(int (*draw)()) {
    // Separate statements fix the order of the draws, which a single expression would leave
    // unspecified. The shifts set the 15-bit fields side by side, so the additions never carry; of
    // r4 only the low four bits survive the shift by 60.
    const std::uint64_t r1 = static_cast<std::uint64_t>(draw());
    const std::uint64_t r2 = static_cast<std::uint64_t>(draw());
    const std::uint64_t r3 = static_cast<std::uint64_t>(draw());
    const std::uint64_t r4 = static_cast<std::uint64_t>(draw());
    const std::uint64_t r5 = static_cast<std::uint64_t>(draw());
    return (r4 << 60) + (r3 << 45) + (r2 << 30) + (r1 << 15) + r5;
}

void initKeys(int (*draw)()) {
    ++keyGeneration;
    for (int type = PAWN; type <= KING; ++type) {
        for (int colour = WHITE; colour <= BLACK; ++colour) {
            for (int s = 0; s < BOARD_SIZE; ++s) {
                if (isPlayingSquare(s)) keyTables.pieceKey[type][colour][s] = random64(draw);
            }
        }
    }
    keyTables.sideKey = random64(draw);
    for (std::uint64_t& k : keyTables.castlingKey) k = random64(draw);
    for (int s = 0; s < BOARD_SIZE; ++s) {
        if (isPlayingSquare(s)) keyTables.epKey[s] = random64(draw);
    }
}
