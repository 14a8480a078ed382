// Castling's keys and its rule on any starting squares.
#include "board/castling.h"

#include "board/attack.h"
#include "board/keys.h"

namespace {

// The extra key of a right whose rook starts on another file than the
// corner, by right and file. They are fixed numbers (a SplitMix64 sequence)
// rather than draws of the program's generator, so that the standard keys,
// which the opening book and the search's signature depend on, keep their
// order of drawing.
constexpr std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr int FILES_ON_RANK = 8;
constexpr std::uint64_t ROOK_FILE_KEY_SEED = 960;

constexpr auto ROOK_FILE_KEYS = [] {
    std::array<std::array<std::uint64_t, FILES_ON_RANK + 1>, CASTLING_RIGHTS> keys{};
    std::uint64_t state = ROOK_FILE_KEY_SEED;
    for (auto& row : keys) {
        for (std::uint64_t& k : row) k = splitMix(state);
    }
    return keys;
}();

}  // namespace

std::uint64_t castlingRightsKey(std::uint8_t rights, const CastlingSetup& setup) {
    std::uint64_t k = 0;
    for (int index = 0; index < CASTLING_RIGHTS; ++index) {
        if ((rights & castlingRightAt(index)) == 0) continue;
        k ^= keyTables.castlingKey[index];
        const int cornerFile =
            isKingSideCastling(index) ? CastlingSetup::KING_SIDE_CORNER_FILE : CastlingSetup::QUEEN_SIDE_CORNER_FILE;
        const int rookFile = fileOf(setup.rookFrom[index]);
        if (rookFile != cornerFile) k ^= ROOK_FILE_KEYS[index][rookFile];
    }
    return k;
}

bool isCastlingPathFree(const CastlingSetup& setup, const PlyRecord& ply, int index) {
    const int homeRank = castlingColour(index) == WHITE ? 1 : 8;
    return (ply.rankCodes[homeRank - 1] & setup.emptyRankFields[index]) == 0;
}

bool isCastlingPathSafe(const Board& board, int index, Colour opponent) {
    const CastlingSetup& setup = board.castling;
    const int kingFrom = setup.kingFrom[castlingColour(index)];
    const int kingTo = CASTLING_KING_TO[index];
    // Every square the king crosses or lands on; its own square is the
    // caller's in-check test.
    const int step = kingTo > kingFrom ? 1 : -1;
    for (int s = kingFrom; s != kingTo;) {
        s += step;
        if (isAttacked(board, s, opponent)) return false;
    }
    // Only in Chess960: the castling rook, or the king itself, may shield the
    // king's destination along the rank (rook on b1 leaving an enemy rook on
    // a1 free to strike c1). Look outwards from the destination as if both
    // had already left their squares.
    const int outwards = isKingSideCastling(index) ? 1 : -1;
    const int rookFrom = setup.rookFrom[index];
    for (int s = kingTo + outwards; board.squares[s].colour != OFF_BOARD; s += outwards) {
        if (s == rookFrom || s == kingFrom) continue;
        const SquareRecord& r = board.squares[s];
        if (r.colour == EMPTY) continue;
        return !(r.colour == opponent && (r.pieceType == ROOK || r.pieceType == QUEEN));
    }
    return true;
}
