// Every number the evaluation believes in, in one place: the piece-square
// tables, the tropism and file tables, and the named weights of the terms.
//
// Square tables are indexed by mailbox square (0..120) and hold 0 on every
// border square. They are written below as a chess diagram (rank 8 on top,
// the a-file on the left) and laid onto the mailbox at compile time. Pawns,
// rooks and queens score differently for the two colours: black's table is
// white's mirrored top to bottom (black's rank r reads white's rank 9 - r),
// derived here rather than typed twice. Knights, bishops and the king use one
// table for both colours; each of those is symmetric top to bottom, which is
// checked at compile time.
#pragma once

#include <array>
#include <cstdint>

#include "board/draw.h"
#include "board/geometry.h"
#include "board/types.h"

namespace eval {

using SquareTable = std::array<std::int16_t, BOARD_SIZE>;
// Eight rows of eight values, rank 8 first, files a to h.
using Diagram = std::array<std::array<std::int16_t, 8>, 8>;

// The same square seen from the other side of the board: rank r <-> 9 - r.
constexpr Square mirrorSquare(int s) { return squareOf(fileOf(s), 9 - rankOf(s)); }

constexpr SquareTable fromDiagram(const Diagram& rows) {
    SquareTable t{};
    for (int rank = 1; rank <= 8; ++rank) {
        for (int file = 1; file <= 8; ++file) t[squareOf(file, rank)] = rows[8 - rank][file - 1];
    }
    return t;
}

constexpr SquareTable mirrored(const SquareTable& white) {
    SquareTable t{};
    for (int s = 0; s < BOARD_SIZE; ++s) {
        if (isPlayingSquare(s)) t[s] = white[mirrorSquare(s)];
    }
    return t;
}

// A table indexed [colour][square]: white's as given, black's mirrored.
using ColouredTable = std::array<SquareTable, 2>;
constexpr ColouredTable forBothColours(const SquareTable& white) { return {white, mirrored(white)}; }

// Pawns gain as they advance, central pawns a little more.
inline constexpr ColouredTable pawnTable = forBothColours(fromDiagram({{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {10, 12, 14, 16, 16, 14, 12, 10},
    {8, 9, 11, 13, 13, 11, 9, 8},
    {6, 7, 9, 10, 10, 9, 7, 6},
    {4, 5, 6, 7, 7, 6, 5, 4},
    {2, 3, 4, 5, 5, 4, 3, 2},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
}}));

// Knights belong in the centre, never in a corner.
inline constexpr SquareTable knightTable = fromDiagram({{
    {0, 1, 1, 1, 1, 1, 1, 0},
    {1, 1, 2, 2, 2, 2, 1, 1},
    {1, 2, 4, 4, 4, 4, 2, 1},
    {1, 3, 4, 5, 5, 4, 3, 1},
    {1, 3, 4, 5, 5, 4, 3, 1},
    {1, 2, 4, 4, 4, 4, 2, 1},
    {1, 1, 2, 2, 2, 2, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 0},
}});

// Bishops like the long diagonals (b2, g2) and the squares around the centre.
inline constexpr SquareTable bishopTable = fromDiagram({{
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 4, 3, 3, 3, 3, 4, 1},
    {1, 3, 5, 5, 5, 5, 3, 1},
    {1, 3, 5, 4, 4, 5, 3, 1},
    {1, 3, 5, 4, 4, 5, 3, 1},
    {1, 3, 5, 5, 5, 5, 3, 1},
    {1, 4, 3, 3, 3, 3, 4, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
}});

// Rooks want the seventh rank (and the eighth, sixth a little).
inline constexpr ColouredTable rookTable = forBothColours(fromDiagram({{
    {8, 8, 8, 8, 8, 8, 8, 8},
    {10, 10, 10, 10, 10, 10, 10, 10},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
}}));

// The queen: the centre and the enemy's back ranks.
inline constexpr ColouredTable queenTable = forBothColours(fromDiagram({{
    {8, 8, 8, 8, 8, 8, 8, 8},
    {10, 10, 10, 10, 10, 10, 10, 10},
    {4, 4, 4, 4, 4, 4, 4, 4},
    {0, 0, 4, 5, 5, 4, 0, 0},
    {0, 0, 4, 5, 5, 4, 0, 0},
    {0, 0, 4, 4, 4, 4, 0, 0},
    {0, 0, 2, 2, 2, 2, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
}}));

// The middlegame king hides on the castled squares; an endgame king takes the
// negation, so the same table then draws it to the centre.
inline constexpr SquareTable kingTable = fromDiagram({{
    {1, 2, 1, -2, -2, 1, 2, 1},
    {-2, -3, -4, -5, -5, -4, -3, -2},
    {-3, -4, -5, -6, -6, -5, -4, -3},
    {-4, -5, -6, -8, -8, -6, -5, -4},
    {-4, -5, -6, -8, -8, -6, -5, -4},
    {-3, -4, -5, -6, -6, -5, -4, -3},
    {-2, -3, -4, -5, -5, -4, -3, -2},
    {1, 2, 1, -2, -2, 1, 2, 1},
}});

// Rings around the centre: 0 on the edge, 3 on d4, e4, d5, e5. A lone king
// is worth more the further it keeps from the edge where it can be mated.
inline constexpr SquareTable centreDistance = fromDiagram({{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 1, 1, 0},
    {0, 1, 2, 2, 2, 2, 1, 0},
    {0, 1, 2, 3, 3, 2, 1, 0},
    {0, 1, 2, 3, 3, 2, 1, 0},
    {0, 1, 2, 2, 2, 2, 1, 0},
    {0, 1, 1, 1, 1, 1, 1, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
}});

// The shared tables must look the same from both sides, or one colour would
// be favoured.
static_assert(mirrored(knightTable) == knightTable);
static_assert(mirrored(bishopTable) == bishopTable);
static_assert(mirrored(kingTable) == kingTable);
static_assert(mirrored(centreDistance) == centreDistance);

// Distances to a king run 0..7 on the board. Entry 8 is reached only when a
// king is missing (its square 0 has file and rank 0), a position the game
// refuses to play on; the spare entry keeps such a call inside the table.
inline constexpr int DISTANCE_ENTRIES = 9;

// Tropism: a bonus for standing close to the enemy king, by piece type and
// king distance d (the larger of the file and rank differences). Knights
// attack best from two squares away, queens from next door.
inline constexpr std::int16_t kingTropism[8][DISTANCE_ENTRIES] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},   // none
    {0, 5, 3, 0, 0, 0, 0, 0, 0},   // pawn
    {0, 3, 5, 2, 1, 1, 0, 0, 0},   // knight
    {0, 4, 3, 2, 1, 1, 0, 0, 0},   // bishop
    {0, 5, 4, 3, 2, 1, 0, 0, 0},   // rook
    {0, 10, 8, 6, 4, 2, 0, 0, 0},  // queen
    {0, 0, 5, 3, 2, 1, 0, 0, 0},   // king
    {0, 0, 0, 0, 0, 0, 0, 0, 0},   // spare
};

// A rook or queen on an open file, by the lesser of its file and rank
// distances to the enemy king.
inline constexpr std::int16_t openFileNearKing[DISTANCE_ENTRIES] = {10, 6, 2, 0, 0, 0, 0, 0, 0};

// Ahead masks of the pawn structure: for a pawn of a colour on rank r, the
// bits of the ranks in front of it up to the seventh (white) or down to the
// second (black). A pawn is passed when no enemy pawn on its own or a
// neighbouring file has a bit inside its mask. Indexed by rank 0..9.
inline constexpr std::uint8_t aheadMask[2][10] = {
    {0, 0, 248, 240, 224, 192, 128, 0, 0, 0},
    {0, 0, 0, 4, 12, 28, 60, 124, 0, 0},
};

// The reward for being ahead in development, by the difference in
// developed pieces (0..6).
inline constexpr std::int16_t developmentTable[7] = {0, 5, 10, 20, 30, 40, 50};

// --- Material ---------------------------------------------------------------

// Knights gain and rooks lose with every own pawn above this many: knights
// thrive in closed positions, rooks need open lines.
inline constexpr int IMBALANCE_PAWN_BASE = 5;
inline constexpr int IMBALANCE_KNIGHT = 6;
inline constexpr int IMBALANCE_ROOK = -12;
// Trading down when ahead: the leader earns up to TRADE_BONUS_MAX, less one
// point per TRADE_BONUS_DIVISOR of piece material the trailing side keeps.
inline constexpr int TRADE_BONUS_MIN_LEAD = 100;
inline constexpr int TRADE_BONUS_CLEAR_LEAD = 500;
inline constexpr int TRADE_BONUS_MAX = 100;
inline constexpr int TRADE_BONUS_DIVISOR = 32;
// A small lead only counts when the leader has pawns to promote.
inline constexpr int TRADE_BONUS_MIN_PAWNS = 2;

// The positional part is limited to this much, and when the material alone
// is this far outside the window the positional part is not computed. The
// two are equal, so the lazy exit never lands on the wrong side of the window.
inline constexpr int POSITIONAL_LIMIT = 150;
inline constexpr int LAZY_MARGIN = POSITIONAL_LIMIT;

// --- Pawn structure and development (white's view) --------------------------

inline constexpr int DOUBLED_PAWN = -4;
inline constexpr int ISOLATED_PAWN = -8;
inline constexpr int ISOLATED_PAWN_ON_HALF_OPEN_FILE = -16;  // an easy target for rooks
inline constexpr int PASSED_PAWN = 20;                       // its advance is paid by the pawn table
inline constexpr int BISHOP_PAIR = 20;
inline constexpr int CASTLED = 12;
inline constexpr int LOST_CASTLING = -10;
inline constexpr int FULLY_DEVELOPED = 6;  // six home pieces: two knights, two bishops, d- and e-pawn
inline constexpr int EARLY_MOVE_COST = 5;  // per unit of early queen or wing-pawn play
inline constexpr int EARLY_QUEEN = 3;
inline constexpr int EARLY_WING_PAWN_THIRD_RANK = 1;
inline constexpr int EARLY_WING_PAWN_FURTHER = 2;
inline constexpr int BLOCKED_CENTRE_PAWN = 2;

// --- Piece terms --------------------------------------------------------------

inline constexpr int ROOK_OPEN_FILE = 6;
inline constexpr int ROOK_HALF_OPEN_FILE = 4;
inline constexpr int QUEEN_OPEN_FILE = 2;  // open or half-open
// Mobility: (n - base) * numerator / divisor, truncated toward zero, so an
// average bishop (4 squares) or rook (6) scores 0.
inline constexpr int BISHOP_MOBILITY_BASE = 4;
inline constexpr int BISHOP_MOBILITY_NUMERATOR = 6;
inline constexpr int ROOK_MOBILITY_BASE = 6;
inline constexpr int ROOK_MOBILITY_NUMERATOR = 7;
inline constexpr int MOBILITY_DIVISOR = 8;
// Shelter of the three squares in front of the king and the three beyond.
inline constexpr int SHELTER_NO_PIECE = -6;
inline constexpr int SHELTER_OFFICER = -3;  // a piece, but not a pawn
inline constexpr int SHELTER_SECOND_NO_PIECE = -4;
inline constexpr int SHELTER_SECOND_OFFICER = -2;
inline constexpr int SHELTER_QUEEN_FACTOR = 2;  // a weak shelter hurts twice against a queen
inline constexpr int LONE_KING_CENTRE_WEIGHT = 20;

// --- King and pawn against king -----------------------------------------------

inline constexpr int KPK_WIN = 600;
inline constexpr int KPK_LAZY_MARGIN = 50;
inline constexpr int KPK_POSITION_LIMIT = 50;
inline constexpr int KPK_POSITION_BASE = 8;
inline constexpr int KPK_KING_DISTANCE_WEIGHT = 2;
// A large score loses half a point per ply of the fifty-move counter, up to
// this much, the pull when the rule draws, so the search prefers progress to
// shuffling.
inline constexpr int FIFTY_MOVE_MAX_PULL = FIFTY_MOVE_PLIES / 2;
inline constexpr int FIFTY_MOVE_SCALE_FROM = 150;

}  // namespace eval
