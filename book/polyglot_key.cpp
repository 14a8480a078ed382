#include "book/polyglot_key.h"

#include "board/geometry.h"

namespace {

constexpr int SQUARES = 64;
constexpr int RANKS = 8;

// The format numbers the kinds of piece black pawn 0, white pawn 1, black
// knight 2, ... white king 11: twice the type (pawn first) plus one for white.
int pieceKind(PieceType type, Colour colour) { return 2 * (type - PAWN) + (colour == WHITE ? 1 : 0); }

// Square index a1 = 0 ... h8 = 63, file fastest.
int squareIndex(Square s) { return RANKS * (rankOf(s) - 1) + fileOf(s) - 1; }

// Its castling numbers in the format's order: white short, white long,
// black short, black long.
constexpr std::uint8_t CASTLING_ORDER[] = {WHITE_KING_SIDE, WHITE_QUEEN_SIDE, BLACK_KING_SIDE, BLACK_QUEEN_SIDE};

// A pawn of the side to move beside the pawn that just passed the square.
bool canCaptureEnPassant(const Board& board, const PlyRecord& ply) {
    if (ply.epSquare == 0) return false;
    const Colour side = ply.sideToMove;
    const int passed = ply.epSquare + pawnPush[side ^ 1];
    return board.holds(passed - 1, PAWN, side) || board.holds(passed + 1, PAWN, side);
}

}  // namespace

std::uint64_t polyglotKey(const Board& board, const PlyRecord& ply) {
    std::uint64_t key = 0;
    for (const Colour colour : SIDES) {
        for (const Square s : board.pieceLists[colour].slots) {
            if (s == 0) continue;
            const int index = SQUARES * pieceKind(board.at(s).pieceType, colour) + squareIndex(s);
            key ^= POLYGLOT_RANDOM[static_cast<std::size_t>(index)];
        }
    }
    for (int i = 0; i < 4; ++i) {
        if ((ply.castlingRights & CASTLING_ORDER[i]) != 0) {
            key ^= POLYGLOT_RANDOM[static_cast<std::size_t>(POLYGLOT_CASTLING_OFFSET + i)];
        }
    }
    if (canCaptureEnPassant(board, ply)) {
        key ^= POLYGLOT_RANDOM[static_cast<std::size_t>(POLYGLOT_EN_PASSANT_OFFSET + fileOf(ply.epSquare) - 1)];
    }
    if (ply.sideToMove == WHITE) key ^= POLYGLOT_RANDOM[POLYGLOT_TURN_OFFSET];
    return key;
}
