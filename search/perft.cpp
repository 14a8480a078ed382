#include "search/perft.h"

#include "board/attack.h"
#include "board/draw.h"

std::uint64_t perft(Game& game, MoveGenerator& generator, int depth) {
    PlyRecord& n = game.current();
    if (leftKingInCheck(n)) return 0;
    if (depth == 0) return 1;
    if (isInsufficientMaterial(n)) return 0;
    if (!game.hasRoomForPly()) return 0;
    Square checker = 0;
    setCheckFlags(n, checker);
    bool hasMoves = false;
    generator.generateMoves(n, true, checker, hasMoves);
    if (!hasMoves) return 0;
    std::uint64_t sum = 0;
    int children = 0;
    for (Move* m = n.listStart; m != n.listEnd; ++m) {
        game.makeMove(*m);
        m->flags |= MOVE_DONE;
        const std::uint64_t r = perft(game, generator, depth - 1);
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
