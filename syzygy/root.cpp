// Ranking the root moves by the DTZ tables. Each legal move's distance to
// the next zeroing move is counted from the root, and its result is judged
// with the fifty-move counter the root already has: a win whose zeroing
// move comes too late is a draw by the rule (a cursed win), a loss whose
// end comes too late likewise (a blessed loss).
#include "board/attack.h"
#include "syzygy/probe.h"

using namespace syzygy;

namespace {

constexpr int FIFTY_MOVE_PLIES = 100;
// Rank bands: every win above every cursed win, above every draw, and so
// on down; inside a band the DTZ orders the moves.
constexpr int WIN_RANK = 1 << 20;
constexpr int CURSED_WIN_RANK = 1 << 19;

Wdl resultOf(int dtz, int fiftyCounter, bool fiftyMoveRule) {
    if (dtz == 0) return Wdl::Draw;
    const bool inTime = !fiftyMoveRule || (dtz > 0 ? dtz : -dtz) + fiftyCounter <= FIFTY_MOVE_PLIES;
    if (dtz > 0) return inTime ? Wdl::Win : Wdl::CursedWin;
    return inTime ? Wdl::Loss : Wdl::BlessedLoss;
}

int rankOf(Wdl result, int dtz) {
    switch (result) {
        case Wdl::Win: return WIN_RANK - dtz;
        case Wdl::CursedWin: return CURSED_WIN_RANK - dtz;
        case Wdl::BlessedLoss: return -CURSED_WIN_RANK - dtz;
        case Wdl::Loss: return -WIN_RANK - dtz;
        default: return 0;
    }
}

}  // namespace

bool SyzygyTables::rankRootMoves(Game& game, bool fiftyMoveRule, RootRanking& ranking) const {
    ranking.count = 0;
    ranking.best = Wdl::Loss;
    const int pieces = game.board.pieceLists[WHITE].total + game.board.pieceLists[BLACK].total;
    if (game.current().castlingRights != 0 || pieces > maxPieces_) return false;
    TableProbe probe(*this, game);
    if (!probe.hasRoom()) return false;
    const int fiftyCounter = game.current().fiftyCounter;
    MoveGenerator generator;
    generator.generateAllMoves(game.current());
    const int count = game.current().moveCountInList();
    for (int i = 0; i < count; ++i) {
        const Move move = game.current().listStart[i];
        game.makeMove(move);
        if (leftKingInCheck(game.current())) {
            game.takeBack();
            continue;
        }
        // Plies from the root to the next zeroing move: the move itself
        // when it zeroes, else one more than the reply position's DTZ.
        ProbeState state = ProbeState::Ok;
        int dtz = 0;
        if (game.current().fiftyCounter == 0) {
            dtz = TableProbe::dtzBeforeZeroing(-probe.searchWdl(false, state));
        } else {
            const int reply = -probe.dtz(state);
            dtz = reply + (reply > 0) - (reply < 0);
        }
        if (state != ProbeState::Failed && probe.sideToMoveInCheck() && !probe.hasLegalMove()) dtz = 1;  // mate
        game.takeBack();
        if (state == ProbeState::Failed || ranking.count == MAX_ROOT_MOVES) {
            ranking.count = 0;
            return false;
        }
        RankedRootMove& ranked = ranking.moves[static_cast<std::size_t>(ranking.count++)];
        ranked.move = Move::fromIdentity(move.identity());
        ranked.dtz = dtz;
        ranked.result = resultOf(dtz, fiftyCounter, fiftyMoveRule);
        ranked.rank = rankOf(ranked.result, dtz);
        if (ranked.result > ranking.best) ranking.best = ranked.result;
    }
    return ranking.count > 0;
}
