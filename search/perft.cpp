// Perft with bulk counting: a node one ply above the leaves counts its legal
// moves instead of making each of them. The legality test there answers
// exactly what making the move and asking leftKingInCheck would answer, so the
// counts are those of the plain recursion (kept below as the reference).
#include "search/perft.h"

#include <array>

#include "board/attack.h"
#include "board/draw.h"

namespace {

// Common steps of a node: false when it counts nothing (illegal position,
// insufficient material, no room, no moves); otherwise its list is generated.
bool prepareNode(Game& game, MoveGenerator& generator, PlyRecord& n, Square& checker) {
    if (!game.hasRoomForPly()) return false;
    checker = 0;
    setCheckFlags(n, checker);
    bool hasMoves = false;
    generator.generateMoves(n, true, checker, hasMoves);
    return hasMoves;
}

// pinDirection[s] is the step from the king through the pinned piece on s
// towards its pinner, 0 for a piece that is free to leave its line.
using PinTable = std::array<std::int8_t, BOARD_SIZE>;

void findPins(const Board& board, Colour side, Square king, PinTable& pins) {
    const Colour enemy = side ^ 1;
    for (const int d : kingDirections) {
        const int ad = d < 0 ? -d : d;
        const bool orthogonal = isOrthogonalOffset[ad];
        if (orthogonal ? !board.hasOrthogonalSliders(enemy) : !board.hasDiagonalSliders(enemy)) continue;
        int t = king + d;
        while (board.isEmpty(t)) t += d;
        if (board.squares[t].colour != side) continue;
        int u = t + d;
        while (board.isEmpty(u)) u += d;
        const SquareRecord& pinner = board.squares[u];
        if (pinner.colour == enemy && (orthogonal ? slidesOrthogonally : slidesDiagonally)[pinner.pieceType]) {
            pins[t] = static_cast<std::int8_t>(d);
        }
    }
}

// Is the king's step to `to` safe once the king has left its square? Only
// asked in check, where the king may not retreat along the checking line.
bool kingStepIsSafe(Board& board, Square king, Square to, Colour enemy) {
    const SquareRecord saved = board.squares[king];
    board.squares[king].colour = EMPTY;
    board.squares[king].pieceType = NO_PIECE;
    const bool safe = !isAttacked(board, to, enemy);
    board.squares[king] = saved;
    return safe;
}

std::uint64_t countLegalMoves(Game& game, PlyRecord& n) {
    Board& board = game.board;
    const Colour side = n.sideToMove;
    const Square king = board.kingSquare(side);
    const int total = n.moveCount;
    if (king == 0) return static_cast<std::uint64_t>(total);  // nothing to leave in check
    PinTable pins{};
    findPins(board, side, king, pins);
    const bool inCheck = n.inCheck();
    std::uint64_t legal = 0;
    for (const Move* m = n.listStart; m != n.listEnd; ++m) {
        if (m->from == king) {
            legal += !inCheck || kingStepIsSafe(board, king, m->to, n.opponent);
        } else if (m->epPawnSquare != 0) {
            // En passant empties two squares of one rank: try it.
            game.makeMove(*m);
            legal += !leftKingInCheck(game.current());
            game.takeBack();
        } else if (pins[m->from] != 0) {
            legal += relation(king, m->to) == pins[m->from];
        } else {
            ++legal;  // evasions already answer the check; free pieces expose nothing
        }
    }
    return legal;
}

}  // namespace

std::uint64_t perft(Game& game, MoveGenerator& generator, int depth) {
    PlyRecord& n = game.current();
    if (leftKingInCheck(n)) return 0;
    if (depth == 0) return 1;
    if (isInsufficientMaterial(n)) return 0;
    Square checker = 0;
    if (!prepareNode(game, generator, n, checker)) return 0;
    if (depth == 1) return countLegalMoves(game, n);
    std::uint64_t sum = 0;
    for (Move* m = n.listStart; m != n.listEnd; ++m) {
        game.makeMove(*m);
        m->flags |= MOVE_DONE;
        sum += perft(game, generator, depth - 1);
        game.takeBack();
    }
    return sum;
}

std::uint64_t perftByMaking(Game& game, MoveGenerator& generator, int depth) {
    PlyRecord& n = game.current();
    if (leftKingInCheck(n)) return 0;
    if (depth == 0) return 1;
    if (isInsufficientMaterial(n)) return 0;
    Square checker = 0;
    if (!prepareNode(game, generator, n, checker)) return 0;
    std::uint64_t sum = 0;
    int children = 0;
    for (Move* m = n.listStart; m != n.listEnd; ++m) {
        game.makeMove(*m);
        m->flags |= MOVE_DONE;
        const std::uint64_t r = perftByMaking(game, generator, depth - 1);
        if (r > 0) {
            ++children;
            sum += r;
        }
        game.takeBack();
    }
    return children == 0 ? 0 : sum;
}

int maxPerftDepth(const Game& game) {
    int depth = 0;
    while (game.hasRoomForPlies(depth + 1)) ++depth;
    return depth;
}
