// Making and taking back moves. Making prepares the next ply record from the
// current one (key, rights, counters, material) and then changes the board;
// taking back only restores the board, since the parent's record was never
// touched beyond the move it made and the piece it took.
#include <cassert>

#include "board/game.h"
#include "board/keys.h"

namespace {

// Rook corner and destination for each castling kind (indexed by kind 1,2,4,8).
struct CastlingRook {
    Square from;
    Square to;
};

constexpr CastlingRook castlingRook(int kind) {
    switch (kind) {
        case WHITE_KING_SIDE: return {H1, F1};
        case WHITE_QUEEN_SIDE: return {A1, D1};
        case BLACK_KING_SIDE: return {H8, F8};
        default: return {A8, D8};
    }
}

// Rights lost when a piece leaves or is taken on a square: a rook corner or
// a king's home square. Every other square clears nothing.
constexpr std::array<std::uint8_t, BOARD_SIZE> rightsTouchedBy = [] {
    std::array<std::uint8_t, BOARD_SIZE> t{};
    t[H1] = WHITE_KING_SIDE;
    t[A1] = WHITE_QUEEN_SIDE;
    t[E1] = WHITE_KING_SIDE | WHITE_QUEEN_SIDE;
    t[H8] = BLACK_KING_SIDE;
    t[A8] = BLACK_QUEEN_SIDE;
    t[E8] = BLACK_KING_SIDE | BLACK_QUEEN_SIDE;
    return t;
}();

// The mover's rook leaving its corner, its king leaving home, or a rook
// taken on the opponent's corner clears the matching rights.
std::uint8_t rightsCleared(const Board& board, Colour mover, const Move& m) {
    const SquareRecord& piece = board.squares[m.from];
    const SquareRecord& target = board.squares[m.to];
    std::uint8_t cleared = 0;
    const std::uint8_t ownSide =
        mover == WHITE ? (WHITE_KING_SIDE | WHITE_QUEEN_SIDE) : (BLACK_KING_SIDE | BLACK_QUEEN_SIDE);
    const Square kingHome = mover == WHITE ? E1 : E8;
    if (piece.pieceType == ROOK || (piece.pieceType == KING && m.from == kingHome)) {
        if (piece.pieceType == KING || m.from != kingHome) cleared |= rightsTouchedBy[m.from] & ownSide;
    }
    if (target.pieceType == ROOK && target.colour == (mover ^ 1) && m.to != E1 && m.to != E8) {
        cleared |= rightsTouchedBy[m.to] & static_cast<std::uint8_t>(~ownSide);
    }
    return cleared;
}

}  // namespace

void Game::prepareChildPly(PlyRecord& n, const Move& m) {
    PlyRecord& p = *n.previous;
    const Colour mover = p.sideToMove;
    const SquareRecord& piece = board.squares[m.from];
    const SquareRecord& target = board.squares[m.to];
    const PieceType moving = piece.pieceType;

    p.movePlayed = makeMoveRecord(m.from, m.to, m.epPawnSquare, m.promotion);

    n.sideToMove = p.opponent;
    n.opponent = opponentOf(n.sideToMove);
    n.stateFlags = 0;
    n.repetitionCount = 0;
    n.horizonRecord = p.horizonRecord;
    n.listStart = n.listEnd = p.listEnd;
    n.moveCount = 0;

    // Key: side, taken piece, mover off and on, castling rook.
    std::uint64_t key = p.key ^ keyTables.sideKey;
    if (target.colour != EMPTY) {
        key ^= keyTables.pieceKey[target.pieceType][n.sideToMove][m.to];
    } else if (m.epPawnSquare != 0) {
        key ^= keyTables.pieceKey[PAWN][n.sideToMove][m.epPawnSquare];
    }
    key ^= keyTables.pieceKey[moving][mover][m.from];
    key ^= keyTables.pieceKey[m.promotion != 0 ? m.promotion : moving][mover][m.to];
    const int kind = moving == KING ? castlingKind(mover, m.from, m.to) : 0;
    if (kind != 0) {
        const CastlingRook rook = castlingRook(kind);
        key ^= keyTables.pieceKey[ROOK][mover][rook.from] ^ keyTables.pieceKey[ROOK][mover][rook.to];
    }

    // Captured piece, fifty-move counter and en-passant square.
    n.fiftyCounter = 0;
    n.epSquare = 0;
    if (m.epPawnSquare != 0) {
        p.captured = board.squares[m.epPawnSquare];
    } else if (target.colour != EMPTY) {
        p.captured = target;
    } else {
        p.captured = NO_CAPTURE;
        if (moving == PAWN) {
            // Only a double push next to an enemy pawn makes an en-passant square.
            const int push = pawnPush[mover];
            if (m.to - m.from == 2 * push) {
                const Colour enemy = opponentOf(mover);
                if (board.holds(m.to - 1, PAWN, enemy) || board.holds(m.to + 1, PAWN, enemy)) {
                    n.epSquare = static_cast<Square>(m.from + push);
                }
            }
        } else {
            n.fiftyCounter = static_cast<std::uint8_t>(p.fiftyCounter + 1);
        }
    }
    if (p.epSquare != 0) key ^= keyTables.epKey[p.epSquare];
    if (n.epSquare != 0) key ^= keyTables.epKey[n.epSquare];

    n.material = p.material;
    n.hasCastled = p.hasCastled;
    // Most positions of a search have no rights left to lose.
    n.castlingRights = p.castlingRights;
    if (p.castlingRights != 0) n.castlingRights &= static_cast<std::uint8_t>(~rightsCleared(board, mover, m));
    if (kind != 0) n.hasCastled[mover] = 1;
    if (n.castlingRights != p.castlingRights) key ^= castlingRightsKey(p.castlingRights ^ n.castlingRights);
    n.key = key;

    if (p.captured.colour != EMPTY) n.material[mover ^ 1] -= pieceValue[p.captured.pieceType];
    if (m.promotion != 0) n.material[mover] += pieceValue[m.promotion] - pieceValue[PAWN];
}

namespace {

void applyMove(Board& board, const Move& m) {
    SquareRecord& src = board.squares[m.from];
    const Colour mover = src.colour;
    if (src.pieceType == KING) {
        const int kind = castlingKind(mover, m.from, m.to);
        if (kind != 0) {
            board.movePiece(m.from, m.to);
            const CastlingRook rook = castlingRook(kind);
            board.movePiece(rook.from, rook.to);
            return;
        }
    }
    SquareRecord& dst = board.squares[m.to];
    if (dst.colour != EMPTY) {
        PieceList& victim = board.pieceLists[dst.colour];
        --victim.counts[dst.pieceType];
        --victim.total;
        victim.slots[dst.listIndex] = 0;
        dst.pieceType = NO_PIECE;
        dst.colour = EMPTY;
        dst.listIndex = NO_SLOT;
    } else if (m.epPawnSquare != 0) {
        board.removePiece(m.epPawnSquare);
    }
    board.movePiece(m.from, m.to);
    if (m.promotion != 0) {
        dst.pieceType = m.promotion;
        PieceList& own = board.pieceLists[mover];
        --own.counts[PAWN];
        ++own.counts[m.promotion];
    }
}

void undoMove(Board& board, const Move& m, const SquareRecord& taken) {
    SquareRecord& dst = board.squares[m.to];
    const Colour mover = dst.colour;
    if (dst.pieceType == KING) {
        const int kind = castlingKind(mover, m.from, m.to);
        if (kind != 0) {
            const CastlingRook rook = castlingRook(kind);
            board.movePiece(rook.to, rook.from);
            board.movePiece(m.to, m.from);
            return;
        }
    }
    if (m.promotion != 0) {
        PieceList& own = board.pieceLists[mover];
        --own.counts[m.promotion];
        ++own.counts[PAWN];
        dst.pieceType = PAWN;
    }
    board.movePiece(m.to, m.from);
    if (m.epPawnSquare != 0) {
        board.restorePiece(m.epPawnSquare, PAWN, taken.colour, taken.listIndex);
    } else if (taken.colour != EMPTY) {
        board.restorePiece(m.to, taken.pieceType, taken.colour, taken.listIndex);
    }
}

// Rank codes change only on the squares the move touched: their 4-bit
// fields are set instead of whole ranks recomputed.
constexpr std::uint32_t squareCode(Colour c, PieceType type) { return 8u * c + type; }
constexpr std::uint32_t EMPTY_CODE = 0;

inline void setRankField(std::array<std::uint32_t, 8>& codes, int s, std::uint32_t code) {
    const int shift = 4 * (fileOf(s) - 1);
    std::uint32_t& word = codes[rankOf(s) - 1];
    word = (word & ~(0xFu << shift)) | code << shift;
}

// After the move: the squares left (the pawn taken en passant's too) are
// empty, the mover stands on `to`, a castling rook on its new square.
inline void updateRankCodes(PlyRecord& n, const Board& board, const Move& m) {
    n.rankCodes = n.previous->rankCodes;
    const SquareRecord& moved = board.squares[m.to];
    setRankField(n.rankCodes, m.from, EMPTY_CODE);
    setRankField(n.rankCodes, m.to, squareCode(moved.colour, moved.pieceType));
    if (m.epPawnSquare != 0) setRankField(n.rankCodes, m.epPawnSquare, EMPTY_CODE);
    const int kind = moved.pieceType == KING ? castlingKind(moved.colour, m.from, m.to) : 0;
    if (kind != 0) {
        const CastlingRook rook = castlingRook(kind);
        setRankField(n.rankCodes, rook.from, EMPTY_CODE);
        setRankField(n.rankCodes, rook.to, squareCode(moved.colour, ROOK));
    }
}

}  // namespace

void Game::makeMove(const Move& m) {
    assert(currentPly + 1 < MAX_PLIES);
    ++currentPly;
    PlyRecord& n = plies[currentPly];
    prepareChildPly(n, m);
    applyMove(board, m);
    updateRankCodes(n, board, m);
    KESTROVE_ASSERT_GAME_OK(*this);
}

void Game::takeBack() {
    assert(currentPly > 0);
    --currentPly;
    const PlyRecord& p = plies[currentPly];
    undoMove(board, p.movePlayed, p.captured);
    KESTROVE_ASSERT_GAME_OK(*this);
}

void Game::prepareNullPly(PlyRecord& n) {
    PlyRecord& p = *n.previous;
    p.movePlayed = Move{};
    p.captured = NO_CAPTURE;
    n.sideToMove = p.opponent;
    n.opponent = opponentOf(n.sideToMove);
    n.stateFlags = 0;
    n.repetitionCount = 0;
    n.horizonRecord = nullptr;
    n.listStart = n.listEnd = p.listEnd;
    n.moveCount = 0;
    n.fiftyCounter = static_cast<std::uint8_t>(p.fiftyCounter + 1);
    n.epSquare = 0;
    n.material = p.material;
    n.hasCastled = p.hasCastled;
    n.castlingRights = p.castlingRights;
    n.key = p.key ^ keyTables.sideKey;
    if (p.epSquare != 0) n.key ^= keyTables.epKey[p.epSquare];
}

void Game::makeNullMove() {
    assert(currentPly + 1 < MAX_PLIES);
    ++currentPly;
    PlyRecord& n = plies[currentPly];
    prepareNullPly(n);
    n.rankCodes = n.previous->rankCodes;
    nullMoveOnLine = 1;
    KESTROVE_ASSERT_GAME_OK(*this);
}

void Game::takeBackNullMove() {
    assert(currentPly > 0);
    --currentPly;
    nullMoveOnLine = 0;
}
