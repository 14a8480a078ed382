#include "movegen/legal_moves.h"

#include "board/attack.h"

namespace {

bool isLegalToMake(Game& game, const Move& m) {
    game.makeMove(m);
    const bool legal = !leftKingInCheck(game.current());
    game.takeBack();
    return legal;
}

}  // namespace

LegalMoveList legalMoves(Game& game, MoveGenerator& generator) {
    LegalMoveList list;
    if (!game.hasRoomForPly()) return list;
    PlyRecord& ply = game.current();
    generator.generateAllMoves(ply);
    for (const Move* m = ply.listStart; m != ply.listEnd; ++m) {
        const Move move = *m;  // making a move may reuse the list's memory above it
        if (isLegalToMake(game, move)) list.add(Move::fromIdentity(move.identity()));
    }
    return list;
}

bool playLegalMoveFrom(Game& game, MoveGenerator& generator, std::uint32_t draw) {
    if (!game.hasRoomForPly()) return false;
    PlyRecord& ply = game.current();
    generator.generateAllMoves(ply);
    const int n = ply.moveCountInList();
    if (n == 0) return false;
    const int start = static_cast<int>(draw % static_cast<std::uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        const Move m = ply.listStart[(start + i) % n];
        game.makeMove(m);
        if (!leftKingInCheck(game.current())) return true;
        game.takeBack();
    }
    return false;
}
