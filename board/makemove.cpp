// Making and taking back moves. Making prepares the next ply record from the
// current one (key, rights, counters, material) and then changes the board;
// taking back only restores the board, since the parent's record was never
// touched beyond the move it made and the piece it took.
#include <cassert>

#include "board/game.h"
#include "board/keys.h"

namespace {

// The mover's castling rook leaving its square, its king leaving home, or a
// castling rook of the opponent's taken clears the matching rights.
std::uint8_t rightsCleared(const Board& board, Colour mover, const Move& m) {
    const SquareRecord& piece = board.squares[m.from];
    const SquareRecord& target = board.squares[m.to];
    const CastlingSetup& setup = board.castling;
    std::uint8_t cleared = 0;
    const std::uint8_t ownSide =
        mover == WHITE ? (WHITE_KING_SIDE | WHITE_QUEEN_SIDE) : (BLACK_KING_SIDE | BLACK_QUEEN_SIDE);
    const Square kingHome = setup.kingFrom[mover];
    if (piece.pieceType == ROOK || (piece.pieceType == KING && m.from == kingHome)) {
        if (piece.pieceType == KING || m.from != kingHome) cleared |= setup.rightsTouched[m.from] & ownSide;
    }
    if (target.pieceType == ROOK && target.colour == (mover ^ 1) && m.to != setup.kingFrom[mover ^ 1]) {
        cleared |= setup.rightsTouched[m.to] & static_cast<std::uint8_t>(~ownSide);
    }
    return cleared;
}

// King and rook to their castling squares. Either may already stand on its
// destination, or on the other's, so both are lifted before either is put.
void castle(Board& board, Square kingFrom, Square kingTo, Square rookFrom, Square rookTo) {
    const SquareRecord king = board.squares[kingFrom];
    const SquareRecord rook = board.squares[rookFrom];
    board.removePiece(kingFrom);
    board.removePiece(rookFrom);
    board.restorePiece(kingTo, KING, king.colour, king.listIndex);
    board.restorePiece(rookTo, ROOK, rook.colour, rook.listIndex);
}

}  // namespace

// The record after castling: king and rook moved, nothing taken, the side's
// rights gone, the fifty-move count running on.
void Game::prepareCastlingPly(PlyRecord& n, std::uint8_t right) {
    PlyRecord& p = *n.previous;
    const Colour mover = p.sideToMove;
    const int index = castlingIndex(right);
    const CastlingSetup& setup = board.castling;
    const auto& piece = keyTables.pieceKey;
    std::uint64_t key = p.key ^ keyTables.sideKey;
    key ^= piece[KING][mover][setup.kingFrom[mover]] ^ piece[KING][mover][CASTLING_KING_TO[index]];
    key ^= piece[ROOK][mover][setup.rookFrom[index]] ^ piece[ROOK][mover][CASTLING_ROOK_TO[index]];
    p.captured = NO_CAPTURE;
    n.fiftyCounter = static_cast<std::uint8_t>(p.fiftyCounter + 1);
    n.epSquare = 0;
    if (p.epSquare != 0) key ^= keyTables.epKey[p.epSquare];
    n.material = p.material;
    n.hasCastled = p.hasCastled;
    n.hasCastled[mover] = 1;
    const std::uint8_t ownSide =
        mover == WHITE ? (WHITE_KING_SIDE | WHITE_QUEEN_SIDE) : (BLACK_KING_SIDE | BLACK_QUEEN_SIDE);
    n.castlingRights = p.castlingRights & static_cast<std::uint8_t>(~ownSide);
    key ^= castlingRightsKey(p.castlingRights ^ n.castlingRights, setup);
    n.key = key;
}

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

    // Castling: from the king's square to its destination, or onto its own
    // rook (see board/castling.h); the record remembers which, for take-back.
    const std::uint8_t castled =
        moving == KING && p.castlingRights != 0 ? board.castling.rightOf(mover, m.from, m.to, p.castlingRights) : 0;
    p.castled = castled;
    if (castled != 0) {
        prepareCastlingPly(n, castled);
        return;
    }

    // Key: side, taken piece, mover off and on.
    std::uint64_t key = p.key ^ keyTables.sideKey;
    if (target.colour != EMPTY) {
        key ^= keyTables.pieceKey[target.pieceType][n.sideToMove][m.to];
    } else if (m.epPawnSquare != 0) {
        key ^= keyTables.pieceKey[PAWN][n.sideToMove][m.epPawnSquare];
    }
    key ^= keyTables.pieceKey[moving][mover][m.from];
    key ^= keyTables.pieceKey[m.promotion != 0 ? m.promotion : moving][mover][m.to];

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
    if (n.castlingRights != p.castlingRights) {
        key ^= castlingRightsKey(p.castlingRights ^ n.castlingRights, board.castling);
    }
    n.key = key;

    if (p.captured.colour != EMPTY) n.material[mover ^ 1] -= pieceValue[p.captured.pieceType];
    if (m.promotion != 0) n.material[mover] += pieceValue[m.promotion] - pieceValue[PAWN];
}

namespace {

void applyMove(Board& board, const Move& m, std::uint8_t castled) {
    SquareRecord& src = board.squares[m.from];
    const Colour mover = src.colour;
    if (castled != 0) {
        const int index = castlingIndex(castled);
        castle(board, m.from, CASTLING_KING_TO[index], board.castling.rookFrom[index], CASTLING_ROOK_TO[index]);
        return;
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

void undoMove(Board& board, const Move& m, const SquareRecord& taken, std::uint8_t castled) {
    if (castled != 0) {
        const int index = castlingIndex(castled);
        castle(board, CASTLING_KING_TO[index], m.from, CASTLING_ROOK_TO[index], board.castling.rookFrom[index]);
        return;
    }
    SquareRecord& dst = board.squares[m.to];
    const Colour mover = dst.colour;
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
// empty, the mover stands on `to`; after castling, king and rook stand on
// their destinations.
inline void updateRankCodes(PlyRecord& n, const Board& board, const Move& m, std::uint8_t castled) {
    n.rankCodes = n.previous->rankCodes;
    if (castled != 0) {
        const int index = castlingIndex(castled);
        const Colour mover = castlingColour(index);
        setRankField(n.rankCodes, m.from, EMPTY_CODE);
        setRankField(n.rankCodes, board.castling.rookFrom[index], EMPTY_CODE);
        setRankField(n.rankCodes, CASTLING_KING_TO[index], squareCode(mover, KING));
        setRankField(n.rankCodes, CASTLING_ROOK_TO[index], squareCode(mover, ROOK));
        return;
    }
    const SquareRecord& moved = board.squares[m.to];
    setRankField(n.rankCodes, m.from, EMPTY_CODE);
    setRankField(n.rankCodes, m.to, squareCode(moved.colour, moved.pieceType));
    if (m.epPawnSquare != 0) setRankField(n.rankCodes, m.epPawnSquare, EMPTY_CODE);
}

}  // namespace

void Game::makeMove(const Move& m) {
    assert(currentPly + 1 < MAX_PLIES);
    ++currentPly;
    PlyRecord& n = plies[currentPly];
    prepareChildPly(n, m);
    const std::uint8_t castled = n.previous->castled;
    applyMove(board, m, castled);
    updateRankCodes(n, board, m, castled);
    KESTROVE_ASSERT_GAME_OK(*this);
}

void Game::takeBack() {
    assert(currentPly > 0);
    --currentPly;
    const PlyRecord& p = plies[currentPly];
    undoMove(board, p.movePlayed, p.captured, p.castled);
    KESTROVE_ASSERT_GAME_OK(*this);
}

void Game::prepareNullPly(PlyRecord& n) {
    PlyRecord& p = *n.previous;
    p.movePlayed = Move{};
    p.captured = NO_CAPTURE;
    p.castled = 0;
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
