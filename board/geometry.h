// Geometry of the 10x12 mailbox: file and rank of a square, the line or
// knight relation between two squares, the direction tables in the order the
// generators walk them, and what each piece type can do. All tables are
// computed at compile time and never change.
#pragma once

#include <array>
#include <cstdint>

#include "board/types.h"

struct GeometryTables {
    std::array<std::uint8_t, BOARD_SIZE> fileOf{};  // 1..8 on playing squares, else 0
    std::array<std::uint8_t, BOARD_SIZE> rankOf{};  // 1..8 on playing squares, else 0
    // relation[a][b]: the step that leads from a to b along a rank, file or
    // diagonal, or the knight offset b - a; 0 when there is none (and a == b).
    std::array<std::array<std::int8_t, BOARD_SIZE>, BOARD_SIZE> relation{};
};

inline constexpr std::int8_t pawnPush[2] = {10, -10};
inline constexpr std::int8_t pawnCaptureOffsets[2][2] = {{9, 11}, {-9, -11}};
inline constexpr std::int8_t knightOffsets[8] = {8, 19, 21, 12, -8, -19, -21, -12};
inline constexpr std::int8_t orthogonalDirections[4] = {10, 1, -10, -1};
inline constexpr std::int8_t diagonalDirections[4] = {9, 11, -9, -11};
inline constexpr std::int8_t kingDirections[8] = {9, 10, 11, 1, -9, -10, -11, -1};
inline constexpr std::uint8_t promotionRank[2] = {8, 1};
inline constexpr std::uint8_t pawnStartRank[2] = {2, 7};

// Capabilities by piece type (none, P, N, B, R, Q, K, spare).
inline constexpr bool stepsOrthogonally[8] = {false, false, false, false, true, true, true, false};
inline constexpr bool slidesOrthogonally[8] = {false, false, false, false, true, true, false, false};
inline constexpr bool stepsDiagonally[8] = {false, false, false, true, false, true, true, false};
inline constexpr bool slidesDiagonally[8] = {false, false, false, true, false, true, false, false};
inline constexpr bool isSlider[8] = {false, false, false, true, true, true, false, false};

// Kinds of offset, indexed by the absolute value of a relation entry (0..23).
// Knight offsets never equal a line step, so the value alone tells the kind.
inline constexpr std::array<bool, 24> isKnightOffset = [] {
    std::array<bool, 24> t{};
    t[8] = t[12] = t[19] = t[21] = true;
    return t;
}();
inline constexpr std::array<bool, 24> isOrthogonalOffset = [] {
    std::array<bool, 24> t{};
    t[1] = t[10] = true;
    return t;
}();
inline constexpr std::array<bool, 24> isDiagonalOffset = [] {
    std::array<bool, 24> t{};
    t[9] = t[11] = true;
    return t;
}();

// Rays from every playing square stop at the first border square; knight
// jumps are written only where they land on the board.
constexpr GeometryTables buildGeometry() {
    GeometryTables g{};
    for (int s = 0; s < BOARD_SIZE; ++s) {
        if (!isPlayingSquare(s)) continue;
        g.fileOf[s] = static_cast<std::uint8_t>(s % 10 - 1);
        g.rankOf[s] = static_cast<std::uint8_t>(s / 10 - 1);
    }
    for (int a = 0; a < BOARD_SIZE; ++a) {
        if (!isPlayingSquare(a)) continue;
        for (int i = 0; i < 4; ++i) {
            for (const std::int8_t d : {orthogonalDirections[i], diagonalDirections[i]}) {
                for (int b = a + d; isPlayingSquare(b); b += d) g.relation[a][b] = d;
            }
            for (const std::int8_t k : {knightOffsets[i], knightOffsets[i + 4]}) {
                if (isPlayingSquare(a + k)) g.relation[a][a + k] = k;
            }
        }
    }
    return g;
}

inline constexpr GeometryTables geometry = buildGeometry();

constexpr int fileOf(int s) { return geometry.fileOf[s]; }
constexpr int rankOf(int s) { return geometry.rankOf[s]; }
constexpr int relation(int a, int b) { return geometry.relation[a][b]; }
constexpr int absRelation(int a, int b) {
    const int d = geometry.relation[a][b];
    return d < 0 ? -d : d;
}
// The a-file square of a square's rank: where its rank code starts.
constexpr Square rankStart(int s) { return squareOf(1, rankOf(s)); }

// King steps between two playing squares.
constexpr int distance(int a, int b) {
    const int df = fileOf(a) > fileOf(b) ? fileOf(a) - fileOf(b) : fileOf(b) - fileOf(a);
    const int dr = rankOf(a) > rankOf(b) ? rankOf(a) - rankOf(b) : rankOf(b) - rankOf(a);
    return df > dr ? df : dr;
}
