// How a Syzygy table numbers its positions. Squares here are 0..63, a1 = 0,
// h8 = 63. Pawnless tables use the board's eight symmetries: the leading
// piece is brought into the triangle a1-d1-d4 and, when it lies on the
// a1-h8 diagonal, the next piece off it below the diagonal. Tables with
// pawns only mirror files: the leading pawn (nearest the edge, then lowest)
// is brought to files a-d, and each file has a sub-table of its own.
#pragma once

#include <array>
#include <cstdint>

#include "syzygy/material.h"

namespace syzygy {

inline constexpr int BOARD_SQUARES = 64;
// The 462 placements of two kings, the first in the triangle a1-d1-d4.
inline constexpr int KING_PAIRS = 462;
// The 31,332 placements of three distinct pieces under the same symmetry.
inline constexpr int UNIQUE_TRIPLES = 31332;
// Pawns stand on a2-h7.
inline constexpr int PAWN_SQUARES = 48;
inline constexpr int MAX_LEADING_PAWNS = 6;
// The leading pawn is mirrored onto files a-d.
inline constexpr int LEADING_PAWN_FILES = 4;

constexpr int fileOf(int square) { return square & 7; }
constexpr int rankOf(int square) { return square >> 3; }
// Above (positive), on (zero) or below (negative) the a1-h8 diagonal.
constexpr int offDiagonal(int square) { return rankOf(square) - fileOf(square); }
constexpr int flipFile(int square) { return square ^ 7; }
constexpr int flipRank(int square) { return square ^ 56; }
constexpr int transpose(int square) { return ((square >> 3) | (square << 3)) & 63; }
constexpr int edgeDistance(int file) { return file < 4 ? file : 7 - file; }

struct EncodingMaps {
    // Squares of the triangle a1-d1-d4 numbered 0..9, the diagonal ones last.
    std::array<int, BOARD_SQUARES> triangle{};
    // Squares below the a1-h8 diagonal numbered 0..27.
    std::array<int, BOARD_SQUARES> belowDiagonal{};
    // kingPair[triangle square of the first king][second king's square].
    std::array<std::array<int, BOARD_SQUARES>, 10> kingPair{};
    // Pawn squares numbered from the edges in: a2, h2, a3, h3 ... get 47, 46, 45, 44 ...
    std::array<int, BOARD_SQUARES> pawnOrder{};
    // binomial[k][n]: ways to choose k of n.
    std::array<std::array<std::uint64_t, BOARD_SQUARES + 1>, MAX_TABLE_PIECES + 1> binomial{};
    // Start of the index of n leading pawns with the first on a square, and
    // the size of each file's range.
    std::array<std::array<std::uint64_t, BOARD_SQUARES>, MAX_LEADING_PAWNS + 1> leadingPawnIndex{};
    std::array<std::array<std::uint64_t, LEADING_PAWN_FILES>, MAX_LEADING_PAWNS + 1> leadingPawnsSize{};
};

constexpr bool kingsTouch(int a, int b) {
    const int files = fileOf(a) - fileOf(b), ranks = rankOf(a) - rankOf(b);
    return files >= -1 && files <= 1 && ranks >= -1 && ranks <= 1;
}

constexpr bool inTriangle(int square) { return fileOf(square) < 4 && offDiagonal(square) <= 0 && rankOf(square) < 4; }

constexpr EncodingMaps buildEncodingMaps() {
    EncodingMaps maps{};
    int code = 0;
    for (int s = 0; s < BOARD_SQUARES; ++s)
        if (offDiagonal(s) < 0) maps.belowDiagonal[s] = code++;

    code = 0;
    for (int s = 0; s < BOARD_SQUARES; ++s)
        if (inTriangle(s) && offDiagonal(s) < 0) maps.triangle[s] = code++;
    for (int s = 0; s < BOARD_SQUARES; ++s)
        if (inTriangle(s) && offDiagonal(s) == 0) maps.triangle[s] = code++;

    // Two kings: the first in the triangle; when it is on the diagonal the
    // second is not above it. Pairs with both on the diagonal come last.
    constexpr int MAX_DIAGONAL_PAIRS = 32;
    std::array<std::array<int, 2>, MAX_DIAGONAL_PAIRS> bothOnDiagonal{};
    int diagonalPairs = 0;
    code = 0;
    for (int first = 0; first < 10; ++first)
        for (int s1 = 0; s1 < BOARD_SQUARES; ++s1) {
            if (!inTriangle(s1) || maps.triangle[s1] != first) continue;
            for (int s2 = 0; s2 < BOARD_SQUARES; ++s2) {
                if (kingsTouch(s1, s2)) continue;
                if (offDiagonal(s1) == 0 && offDiagonal(s2) > 0) continue;
                if (offDiagonal(s1) == 0 && offDiagonal(s2) == 0)
                    bothOnDiagonal[diagonalPairs++] = {first, s2};
                else
                    maps.kingPair[first][s2] = code++;
            }
        }
    for (int i = 0; i < diagonalPairs; ++i) maps.kingPair[bothOnDiagonal[i][0]][bothOnDiagonal[i][1]] = code++;

    maps.binomial[0][0] = 1;
    for (int n = 1; n <= BOARD_SQUARES; ++n)
        for (int k = 0; k <= MAX_TABLE_PIECES && k <= n; ++k)
            maps.binomial[k][n] = (k > 0 ? maps.binomial[k - 1][n - 1] : 0) + (k < n ? maps.binomial[k][n - 1] : 0);

    int available = PAWN_SQUARES - 1;
    for (int file = 0; file < LEADING_PAWN_FILES; ++file)
        for (int rank = 1; rank <= 6; ++rank) {
            const int square = 8 * rank + file;
            maps.pawnOrder[square] = available--;
            maps.pawnOrder[flipFile(square)] = available--;
        }
    for (int leading = 1; leading <= MAX_LEADING_PAWNS; ++leading)
        for (int file = 0; file < LEADING_PAWN_FILES; ++file) {
            std::uint64_t index = 0;
            for (int rank = 1; rank <= 6; ++rank) {
                const int square = 8 * rank + file;
                maps.leadingPawnIndex[leading][square] = index;
                index += maps.binomial[leading - 1][maps.pawnOrder[square]];
            }
            maps.leadingPawnsSize[leading][file] = index;
        }
    return maps;
}

inline constexpr EncodingMaps ENCODING = buildEncodingMaps();
static_assert(ENCODING.kingPair[9][63] == KING_PAIRS - 1, "the two kings' placements are numbered 0..461");

}  // namespace syzygy

class TableFile;
struct SubTable;
struct Board;

namespace syzygy {

// Where a position's value is stored: its sub-table and index.
struct TableIndex {
    const SubTable* sub = nullptr;
    std::uint64_t index = 0;
};

enum class IndexResult : std::uint8_t { Found, OtherSideToMove, NotCovered };

// The sub-table and index of the board with `sideToMove` to move in a table
// of its material; `mirrored` when the board's white has the pieces the
// table's name gives black. OtherSideToMove: a DTZ table stores the other
// side to move only.
IndexResult indexOf(const TableFile& table, bool mirrored, const Board& board, Colour sideToMove, TableIndex& out);

}  // namespace syzygy
