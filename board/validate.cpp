#include "board/validate.h"

#include "board/attack.h"

namespace {

// A pawn push, double push or capture by the rules of pawn movement.
bool isPawnMoveShape(const PlyRecord& n, const Board& board, int from, int to) {
    const Colour a = n.sideToMove;
    const int push = pawnPush[a];
    const bool capture = !board.isEmpty(to) || (to == n.epSquare && n.epSquare != 0);
    if (!capture) {
        if (to == from + push) return true;
        return rankOf(from) == pawnStartRank[a] && to == from + 2 * push && board.isEmpty(from + push);
    }
    return to == from + pawnCaptureOffsets[a][0] || to == from + pawnCaptureOffsets[a][1];
}

// The en-passant and promotion bytes must be what the generator writes for
// this pawn move: the taken pawn's square for a capture onto the en-passant
// square and 0 otherwise; a piece type from knight to queen for a move onto
// the last rank and 0 otherwise. make and take-back rely on both.
bool hasPawnMoveBytes(const PlyRecord& n, const Board& board, const Move& m) {
    const Colour a = n.sideToMove;
    const bool enPassant = n.epSquare != 0 && m.to == n.epSquare && board.isEmpty(m.to);
    const int expectedEp = enPassant ? m.to - pawnPush[a] : 0;
    if (m.epPawnSquare != expectedEp) return false;
    if (rankOf(m.to) == promotionRank[a]) return m.promotion >= KNIGHT && m.promotion <= QUEEN;
    return m.promotion == 0;
}

bool isKingMoveShape(const PlyRecord& n, const Board& board, int from, int to) {
    if (isAttacked(board, to, n.opponent)) return false;
    return distance(from, to) == 1;
}

// A stored castling move: the right still held, the path free and safe.
bool isCastlingAllowed(const PlyRecord& n, const Board& board, std::uint8_t right) {
    if (n.inCheck()) return false;
    const int index = castlingIndex(right);
    return isCastlingPathFree(board.castling, n, index) && isCastlingPathSafe(board, index, n.opponent);
}

bool isSliderMoveShape(const Board& board, int from, int to, bool orthogonal, bool diagonal) {
    const int d = relation(from, to);
    const int ad = d < 0 ? -d : d;
    if (!((orthogonal && isOrthogonalOffset[ad]) || (diagonal && isDiagonalOffset[ad]))) return false;
    return isPathClear(board, from, to, d);
}

}  // namespace

bool isValidStoredMove(const PlyRecord& n, const Move& m) {
    if (m.from >= BOARD_SIZE || m.to >= BOARD_SIZE) return false;
    const Board& board = *n.boardRef;
    const SquareRecord& piece = board.at(m.from);
    if (piece.colour != n.sideToMove) return false;
    if (!isPlayingSquare(m.to)) return false;
    if (piece.pieceType == KING && n.castlingRights != 0 && m.epPawnSquare == 0 && m.promotion == 0) {
        if (const std::uint8_t right = board.castling.rightOf(n.sideToMove, m.from, m.to, n.castlingRights)) {
            return isCastlingAllowed(n, board, right);
        }
    }
    if (board.at(m.to).colour == n.sideToMove) return false;
    if (piece.pieceType != PAWN && (m.epPawnSquare != 0 || m.promotion != 0)) return false;
    switch (piece.pieceType) {
        case PAWN: return isPawnMoveShape(n, board, m.from, m.to) && hasPawnMoveBytes(n, board, m);
        case KNIGHT: return isKnightOffset[absRelation(m.from, m.to)];
        case BISHOP: return isSliderMoveShape(board, m.from, m.to, false, true);
        case ROOK: return isSliderMoveShape(board, m.from, m.to, true, false);
        case QUEEN: return isSliderMoveShape(board, m.from, m.to, true, true);
        case KING: return isKingMoveShape(n, board, m.from, m.to);
        default: return false;
    }
}
