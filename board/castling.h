// Where castling starts and ends. In standard chess the king stands on e1
// (e8) and its rooks in the corners; in Chess960 (Fischer Random) they may
// stand anywhere on the home rank, the king between its two rooks, and
// castling still ends with the king on g1 (c1) and the rook on f1 (d1). The
// board keeps, for each of the four castling rights, the king's and the
// rook's starting squares.
//
// A castling move starts on the king's square. Its `to` square is the king's
// destination when the right is the standard one (king on e, rook in the
// corner: e1g1, exactly as standard chess has always been encoded here), and
// the rook's square otherwise (the king takes its own rook: b1a1). Either way
// the encoding is unambiguous: no ordinary king move goes two squares, and no
// ordinary move takes an own piece.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "board/types.h"

// Index of a castling right, in the order of its bit: white short, white
// long, black short, black long.
inline constexpr int CASTLING_RIGHTS = 4;
constexpr int castlingIndex(std::uint8_t right) { return right == 1 ? 0 : right == 2 ? 1 : right == 4 ? 2 : 3; }
constexpr std::uint8_t castlingRightAt(int index) { return static_cast<std::uint8_t>(1u << index); }
constexpr Colour castlingColour(int index) { return index < 2 ? WHITE : BLACK; }
constexpr bool isKingSideCastling(int index) { return (index & 1) == 0; }

// Where king and rook end, by right: g/f on the king side, c/d on the queen side.
inline constexpr std::array<Square, CASTLING_RIGHTS> CASTLING_KING_TO = {G1, C1, G8, C8};
inline constexpr std::array<Square, CASTLING_RIGHTS> CASTLING_ROOK_TO = {F1, D1, F8, D8};

struct CastlingSetup {
    std::array<Square, 2> kingFrom{};
    std::array<Square, CASTLING_RIGHTS> rookFrom{};
    // The `to` square of each right's castling move (see above).
    std::array<Square, CASTLING_RIGHTS> moveTo{};
    // Per right, the home-rank squares that must be empty, as 4-bit fields of
    // the rank code (file a lowest): every square king and rook cross or land
    // on, except their own starting squares.
    std::array<std::uint32_t, CASTLING_RIGHTS> emptyRankFields{};
    // Rights lost when a piece leaves or is taken on a square: the kings' and
    // the castling rooks' starting squares.
    std::array<std::uint8_t, BOARD_SIZE> rightsTouched{};

    // The standard setup: kings on e1/e8, rooks in the corners.
    constexpr CastlingSetup() {
        place(WHITE, STANDARD_KING_FILE, KING_SIDE_CORNER_FILE, QUEEN_SIDE_CORNER_FILE);
        place(BLACK, STANDARD_KING_FILE, KING_SIDE_CORNER_FILE, QUEEN_SIDE_CORNER_FILE);
    }
    static constexpr int STANDARD_KING_FILE = 5;
    static constexpr int KING_SIDE_CORNER_FILE = 8;
    static constexpr int QUEEN_SIDE_CORNER_FILE = 1;

    bool operator==(const CastlingSetup&) const = default;

    bool isStandard() const {
        return kingFrom == std::array<Square, 2>{E1, E8} &&
               rookFrom == std::array<Square, CASTLING_RIGHTS>{H1, A1, H8, A8};
    }

    // King and rooks of one side on the home rank's files (1..8): the king's
    // file and the files of its king-side and queen-side castling rooks (a
    // side without one of them may give any file beyond the king).
    constexpr void place(Colour c, int kingFile, int kingSideRookFile, int queenSideRookFile) {
        const int rank = c == WHITE ? 1 : 8;
        for (std::uint8_t& touched : rightsTouched) touched &= static_cast<std::uint8_t>(~(3u << (2 * c)));
        kingFrom[c] = squareOf(kingFile, rank);
        rightsTouched[kingFrom[c]] |= static_cast<std::uint8_t>(3u << (2 * c));
        const int rookFiles[2] = {kingSideRookFile, queenSideRookFile};
        for (int wing = 0; wing < 2; ++wing) {
            const int index = 2 * c + wing;
            const int rookFile = rookFiles[wing];
            rookFrom[index] = squareOf(rookFile, rank);
            rightsTouched[rookFrom[index]] |= castlingRightAt(index);
            const bool standard = kingFile == STANDARD_KING_FILE &&
                                  rookFile == (wing == 0 ? KING_SIDE_CORNER_FILE : QUEEN_SIDE_CORNER_FILE);
            const int kingToFile = fileOfSquare(CASTLING_KING_TO[index]);
            const int rookToFile = fileOfSquare(CASTLING_ROOK_TO[index]);
            moveTo[index] = standard ? CASTLING_KING_TO[index] : rookFrom[index];
            std::uint32_t fields = 0;
            const int low = min4(kingFile, kingToFile, rookFile, rookToFile);
            const int high = max4(kingFile, kingToFile, rookFile, rookToFile);
            for (int f = low; f <= high; ++f) {
                if (f != kingFile && f != rookFile) fields |= 0xFu << (4 * (f - 1));
            }
            emptyRankFields[index] = fields;
        }
    }

    // The right (its bit) a king move from -> to of colour c castles with,
    // when `rights` holds it; 0 for any other move.
    std::uint8_t rightOf(Colour c, int from, int to, std::uint8_t rights) const {
        if (from != kingFrom[c]) return 0;
        const int first = 2 * c;
        if (to == moveTo[first] && (rights & castlingRightAt(first))) return castlingRightAt(first);
        if (to == moveTo[first + 1] && (rights & castlingRightAt(first + 1))) return castlingRightAt(first + 1);
        return 0;
    }

private:
    static constexpr int fileOfSquare(Square s) { return s % 10 - 1; }
    static constexpr int min4(int a, int b, int c, int d) { return std::min(std::min(a, b), std::min(c, d)); }
    static constexpr int max4(int a, int b, int c, int d) { return std::max(std::max(a, b), std::max(c, d)); }
};

struct Board;
struct PlyRecord;

// The squares between king, rook and their destinations are empty (the
// position's rank codes tell).
bool isCastlingPathFree(const CastlingSetup& setup, const PlyRecord& ply, int index);
// No square the king crosses or lands on is attacked by `opponent`, also
// once king and rook have left their squares. The caller has checked that
// the king is not in check and the path is free.
bool isCastlingPathSafe(const Board& board, int index, Colour opponent);

// The key bits of the castling-rights word: the XOR of the keys of the set
// rights. A right whose rook starts off its corner has a key of its own for
// each rook file, so that positions alike in all but the castling rook are
// told apart.
std::uint64_t castlingRightsKey(std::uint8_t rights, const CastlingSetup& setup);
