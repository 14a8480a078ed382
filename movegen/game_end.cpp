#include "movegen/game_end.h"

#include "board/attack.h"
#include "board/draw.h"

namespace {

// Repetitions are judged as in the game, not from a search root.
constexpr int GAME_REPETITION_DISTANCE = 0;

// Does a move of the current position's generated list leave its own king
// safe? `inCheck`: the side to move is in check. The game is left in its
// position.
bool hasLegalMove(Game& game, bool inCheck) {
    const PlyRecord& n = game.current();
    const Board& board = game.board;
    const Colour side = n.sideToMove;
    const Colour enemy = n.opponent;
    for (const Move* m = n.listStart; m != n.listEnd; ++m) {
        // Out of check, king moves go only to unattacked squares, and a piece
        // off every line through its own king cannot expose it.
        if (!inCheck) {
            if (board.at(m->from).pieceType == KING) return true;
            if (!mayExposeKing(board, m->from, board.kingSquare(side), enemy)) return true;
        }
        // No record left to try the move on: count it as legal rather than
        // writing past the game record.
        if (!game.hasRoomForPly()) return true;
        game.makeMove(*m);
        const Square king = board.kingSquare(side);
        const bool attacked = king != 0 && isAttacked(board, king, enemy);
        game.takeBack();
        if (!attacked) return true;
    }
    return false;
}

// A position without a legal move: checkmate when in check, else stalemate.
void markNoLegalMove(PlyRecord& n) { n.stateFlags |= n.inCheck() ? CHECKMATE : STALEMATE; }

}  // namespace

bool markEndOfGame(Game& game, MoveGenerator& generator) {
    PlyRecord& n = game.current();
    if (leftKingInCheck(n)) {
        n.stateFlags |= ILLEGAL_POSITION;
        return true;
    }
    if (checkDrawByRule(game, n, GAME_REPETITION_DISTANCE)) return true;
    Square checker = 0;
    const bool inCheck = setCheckFlags(n, checker);
    bool hasMoves = false;
    generator.generateMoves(n, MoveSelection::AllMoves, checker, hasMoves);
    if (hasMoves && hasLegalMove(game, inCheck)) return false;
    markNoLegalMove(n);
    return true;
}
