// The Searcher's life cycle, the scoring of mate and stalemate, the
// principal variation, the table store and perft. The search proper lives in
// root.cpp and tree.cpp.
#include "search/searcher.h"

#include <cstring>

#include "board/attack.h"
#include "board/draw.h"
#include "board/keys.h"
#include "board/notation.h"
#include "search/perft.h"

Searcher::Searcher(Game& game, TranspositionTable& table, Clock& clock)
    : game_(game),
      board_(game.board),
      table_(table),
      clock_(clock),
      ownStop_(clock) {
    clearSearch();
}

void Searcher::clearSearch() {
    bestMove = Move{};
    rootScore = 0;
    rootEval = 0;
    iterationDepth_ = 0;
    stopFlag_ = false;
    legalRootMoves_ = 0;
    completedLineCount_ = 0;
    history_.fill(0);
    for (auto& row : pvTable_) row.fill(Move{});
    pvRowWritten_.fill(false);
    statistics.clear();
    startTime_ = 0;
    for (int i = game_.currentPly; i <= game_.currentPly + 1 && i < MAX_PLIES; ++i) game_.plies[i].clearKillers();
}

void Searcher::renewTable() {
    clearSearch();
    table_.renew();
}

// ---------------------------------------------------------------------------
// Positions without a legal move

void Searcher::scoreNoMoves(int ply, int& score) {
    PlyRecord& n = game_.current();
    if (n.inCheck()) {
        n.stateFlags |= CHECKMATE;
        score = ply - MATE_SCORE;
        ++statistics.mate;
    } else {
        n.stateFlags |= STALEMATE;
        score = 0;
        ++statistics.draw;
    }
}

// ---------------------------------------------------------------------------
// The principal variation and the killers

void Searcher::updatePv(int ply, const Move& m) {
    if (ply >= PV_PLIES) return;
    pvTable_[ply][ply] = Move::fromIdentity(m.identity());
    pvRowWritten_[ply] = true;
    if (ply + 1 >= PV_PLIES) return;
    for (int column = ply + 1; column < PV_PLIES; ++column) {
        pvTable_[ply][column] = pvTable_[ply + 1][column];
        pvTable_[ply + 1][column] = Move{};
    }
    pvRowWritten_[ply + 1] = false;
}

// Every node starts with its row empty. Most rows are never written, so
// only a row written since it was last emptied is cleared, as one fixed
// block of zero bytes (an empty move is all zeros). Row p holds moves only
// from column p on, so clearing the columns before it changes nothing.
void Searcher::clearPvRow(int ply) {
    if (ply >= PV_PLIES || !pvRowWritten_[ply]) return;
    std::memset(static_cast<void*>(pvTable_[ply].data()), 0, sizeof(pvTable_[ply]));
    pvRowWritten_[ply] = false;
}

void Searcher::clearKillersBelow(int plies) {
    const int index = game_.currentPly + plies;
    if (index < MAX_PLIES) game_.plies[index].clearKillers();
}

// ---------------------------------------------------------------------------
// Reports

// The listener's periodic count, over every thread.
void Searcher::reportNodes() {
    SearchStatistics total = statistics;
    total.nodes += stop_->othersWork().nodes;
    listener_->nodesCounted(total, elapsed());
}

// ---------------------------------------------------------------------------
// Transposition table store

void Searcher::storeHash(int score, const Move& m, int alpha, int beta, int lowerMateBound, int upperMateBound, int ply,
                         int plyLimit) {
    // A score at the node's mate bound cannot be improved on: exact even
    // outside the window.
    Bound bound = EXACT;
    if (score >= beta && score < upperMateBound) {
        bound = LOWER_BOUND;
    } else if (score > alpha) {
        bound = EXACT;
    } else if (score > lowerMateBound) {
        bound = UPPER_BOUND;
    }
    // Below the horizon the ply limit may lie under the ply: such entries
    // keep 0, never a wrapped count.
    int remaining = plyLimit - ply;
    if (remaining < 0) remaining = 0;
    if (remaining > 255) remaining = 255;
    table_.store(game_.current().key, static_cast<std::uint8_t>(remaining), bound, scoreToTable(score, ply), m);
}

// ---------------------------------------------------------------------------
// Perft

// The count shares the searcher's generator and the game's move lists, and
// counts the last ply without making its moves and each transposition once.
std::uint64_t Searcher::perft(std::uint16_t depth) {
    if (!perftCache_) perftCache_ = std::make_unique<PerftCache>();
    perftCache_->clear();
    return ::perft(game_, generator_, depth, perftCache_.get());
}

int Searcher::maxPerftDepth() const { return ::maxPerftDepth(game_); }
