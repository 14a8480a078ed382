/*
 * Judges a root position without searching: each allowed legal move is made on the game itself,
 * the resulting position is probed, and the move is taken back. The best negated child score wins.
 * One unknown child abandons the whole choice, since the unknown move might be the best.
 */
#include "search/tablebase_root.h"

#include <algorithm>

#include "movegen/legal_moves.h"
#include "search/score.h"

namespace {

// Two bare kings: a draw no table holds.
constexpr int BARE_KINGS = 2;

bool isAllowed(const Move& m, const Move* allowed, int allowedCount) {
    if (allowedCount == 0) return true;
    return std::any_of(allowed, allowed + allowedCount, [&m](const Move& a) { return a.sameIdentity(m); });
}

}  // namespace

bool chooseTablebaseMove(Game& game, MoveGenerator& generator, const Tablebases& tables, const Move* allowed,
                         int allowedCount, TablebaseRootMove& choice) {
    // The room for a ply is needed because every candidate is really played on the game.
    if (!tables.mayCover(game.board, game.current()) || !game.hasRoomForPly()) return false;
    const LegalMoveList moves = legalMoves(game, generator);
    // Chosen moves none of which is legal leave every move, as in the search.
    const bool anyAllowed =
        std::any_of(moves.begin(), moves.end(), [&](const Move& m) { return isAllowed(m, allowed, allowedCount); });
    if (!anyAllowed) allowedCount = 0;
    choice = TablebaseRootMove{};
    int best = -INFINITE_SCORE;
    for (const Move& m : moves) {
        if (!isAllowed(m, allowed, allowedCount)) continue;
        game.makeMove(m);
        const Board& board = game.board;
        const PlyRecord& child = game.current();
        int score = 0;
        bool known = true;
        // When a capture leaves only the kings, the score stays 0 and known stays true without a
        // probe.
        if (board.pieceLists[WHITE].total + board.pieceLists[BLACK].total > BARE_KINGS) {
            TablebaseValue value;
            known = tables.probe(board, child, true, value);
            ++choice.probes;
            // The child's score is its side's, one ply from the root.
            if (known) score = -tablebaseScore(value, board, child, 1);
        }
        // Taking the move back before the failure return leaves the game at its root on both
        // paths.
        game.takeBack();
        if (!known) return false;
        // Strictly greater, so the first generated of equally good moves is kept.
        if (score > best) {
            best = score;
            choice.move = m;
            choice.score = score;
        }
    }
    return !choice.move.isEmpty();
}
