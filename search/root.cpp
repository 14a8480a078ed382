// The root: preparation of the root moves, iterative deepening with an
// aspiration window, and the root move loop with its reports to the listener.
#include <algorithm>
#include <array>

#include "board/attack.h"
#include "search/searcher.h"

namespace {

// Tunables of the root search.
constexpr int ASPIRATION_HALF_WIDTH = 30;
constexpr int PREVIOUS_BEST_BONUS = 10000;  // the previous best move is searched first

// The first depths are too quick to spread: every thread searches them.
constexpr int FIRST_SKIPPED_DEPTH = 3;

}  // namespace

bool DepthSkip::skips(int depth, int lastDepth) const {
    // The last depth is always searched, so that a thread given a fixed
    // depth reaches it.
    if (run == 0 || depth < FIRST_SKIPPED_DEPTH || depth >= lastDepth) return false;
    return ((depth + phase) / run) % 2 != 0;
}

void Searcher::findBestMove(const SearchLimits& limits, DepthSkip skip) {
    clearSearch();
    chosenRootMoveCount_ = std::clamp(limits.rootMoveCount, 0, MAX_MOVES_PER_POSITION);
    std::copy_n(limits.rootMoves.begin(), chosenRootMoveCount_, chosenRootMoves_.begin());
    lineCount_ = std::clamp(limits.lines, 1, MAX_SEARCH_LINES);
    mateLimit_ = limits.mate;
    analyzeRoot();
    // One legal move needs no search, unless it is the one move asked about;
    // none leaves bestMove empty.
    if (legalRootMoves_ == 0 || (legalRootMoves_ == 1 && chosenRootMoveCount_ == 0)) return;
    startTime_ = limits.startTime;
    softTime_ = limits.infinite || limits.ponder ? NO_TIME_LIMIT : limits.softTime;
    stop_->start(limits);
    stopFlag_ = false;
    for (int d = 1; d <= limits.depth && !stopFlag_; ++d) {
        if (skip.skips(d, limits.depth)) continue;
        // Past the soft limit a new iteration would rarely finish in time.
        if (d > 1 && elapsed() >= softTime_) break;
        searchIteration(d);
    }
}

void Searcher::analyzeRoot() {
    // 1-2. The root node itself: counted, tested, its moves generated.
    PlyRecord& root = game_.current();
    root.horizonRecord = nullptr;
    NodeSetup node;
    node.plyLimit = 1;
    analyze(root, -INFINITE_SCORE, INFINITE_SCORE, 0, node);
    rootScore = static_cast<std::int16_t>(node.score);
    if (!node.cont) {
        // Nothing to search: leave no stale list behind for the iterations.
        root.listEnd = root.listStart;
        root.moveCount = 0;
    } else {
        keepChosenRootMoves(root);
        // 3. Every root move made once: illegal ones are marked, legal ones
        // get the evaluation of the position they lead to as first order.
        legalRootMoves_ = 0;
        int best = -INFINITE_SCORE;
        for (Move* m = root.listStart; m != root.listEnd; ++m) {
            game_.makeMove(*m);
            PlyRecord& child = game_.current();
            if (leftKingInCheck(child)) {
                m->flags |= MOVE_DONE | MOVE_ILLEGAL;
                m->score = -INFINITE_SCORE;
            } else {
                ++legalRootMoves_;
                m->flags &= static_cast<std::uint16_t>(~MOVE_DONE);
                const int s = -evaluate(child, -INFINITE_SCORE, INFINITE_SCORE);
                m->score = static_cast<std::int16_t>(s);
                if (s > best) {
                    best = s;
                    bestMove = Move::fromIdentity(m->identity());
                }
            }
            game_.takeBack();
        }
        // 4. No legal move: mate or stalemate.
        if (legalRootMoves_ == 0) {
            int ignored = 0;
            scoreNoMoves(0, ignored);
        }
    }
    // 5. The root's static evaluation, for the resign rule.
    rootEval = static_cast<std::int16_t>(evaluate(root, -INFINITE_SCORE, INFINITE_SCORE));
}

// The chosen moves to the front of the root's list, which then ends after
// them; the list is left whole when none of them is in it.
void Searcher::keepChosenRootMoves(PlyRecord& root) {
    if (chosenRootMoveCount_ == 0) return;
    const auto chosen = [this](const Move& m) {
        const Move* begin = chosenRootMoves_.data();
        const Move* end = begin + chosenRootMoveCount_;
        return std::any_of(begin, end, [&m](const Move& c) { return m.sameIdentity(c); });
    };
    Move* kept = root.listStart;
    for (Move* m = root.listStart; m != root.listEnd; ++m) {
        if (chosen(*m)) std::swap(*kept++, *m);
    }
    if (kept == root.listStart) return;
    root.listEnd = kept;
    root.moveCount = static_cast<decltype(root.moveCount)>(kept - root.listStart);
}

void Searcher::searchIteration(int depth) {
    if (lineCount_ > 1) {
        searchLines(depth);
        return;
    }
    // 1. Aspiration window around the last score; a mate keeps one side open.
    const int s = rootScore;
    int alpha = s - ASPIRATION_HALF_WIDTH;
    int beta = s + ASPIRATION_HALF_WIDTH;
    if (s > MATE_THRESHOLD) {
        alpha = s - 1;
    } else if (s < -MATE_THRESHOLD) {
        beta = s + 1;
    }
    // 2-3. The root's mate bounds at this depth limit the window.
    PlyRecord& root = game_.current();
    computeMateBounds(root, depth, 0);
    const int lower = root.mateLowerBound;
    const int upper = root.mateUpperBound;
    alpha = std::max(alpha, lower);
    beta = std::min(beta, upper);
    // 4-5. One pass, and at most one re-search towards the side that failed.
    rootSearchPass(root, depth, alpha, beta);
    if (stopFlag_) return;
    const int r = rootScore;
    if (r <= alpha && r > lower) {
        rootSearchPass(root, depth, lower, r + 1);
    } else if (r >= beta && r < upper) {
        rootSearchPass(root, depth, r - 1, upper);
    }
    // A re-search cut short by the clock leaves the iteration unfinished.
    if (stopFlag_) return;
    if (listener_ != nullptr) listener_->iterationCompleted(makeReport(depth, rootScore, EXACT));
    // 6. A mate as short as this depth can show ends the deepening, and so
    // does one within the moves the limits look for.
    const int final = rootScore;
    if ((final >= upper && upper >= MATE_THRESHOLD) || (final <= lower && lower <= -MATE_THRESHOLD)) stopFlag_ = true;
    if (mateLimitReached(final)) stopFlag_ = true;
}

void Searcher::rootSearchPass(PlyRecord& root, int depth, int alpha, int beta) {
    iterationDepth_ = static_cast<std::uint16_t>(depth);
    if (!bestMove.isEmpty()) {
        for (Move* m = root.listStart; m != root.listEnd; ++m) {
            if (!m->sameIdentity(bestMove)) continue;
            m->score = static_cast<std::int16_t>(std::min(m->score + PREVIOUS_BEST_BONUS, 32767));
            break;
        }
    }
    statistics.depth = static_cast<std::uint8_t>(depth);
    rootSearch(alpha, beta, depth);
    if (listener_ != nullptr) listener_->passCompleted(makeReport(depth, rootScore, EXACT), statistics);
}

int Searcher::rootSearch(int alpha, int beta, int depth) {
    // 1. Start value; killers two plies down start empty.
    PlyRecord& root = game_.current();
    int best = -INFINITE_SCORE;
    clearKillersBelow(2);
    // 2. The root moves in the order of the previous pass.
    Move* bestRootMove = nullptr;
    int number = 0;
    while (Move* m = MovePicker::pickInPlace(root)) {
        if (listener_ != nullptr) listener_->rootMoveStarted(*m, ++number, elapsed());
        const int s = searchMove(*m, alpha, beta, best, 0, depth);
        if (stopFlag_) return best;
        m->score = static_cast<std::int16_t>(s);
        if (s <= best) continue;
        best = s;
        if (s <= alpha) continue;
        updatePv(0, *m);
        bestMove = Move::fromIdentity(m->identity());
        if (listener_ != nullptr) listener_->rootMoveImproved(makeReport(depth, s, s >= beta ? LOWER_BOUND : EXACT));
        bestRootMove = m;
        if (s >= beta) {
            ++statistics.cut;
            break;
        }
    }
    // 3. Nothing legal to search.
    if (best == -INFINITE_SCORE) {
        if (root.inCheck()) {
            root.stateFlags |= CHECKMATE;
            ++statistics.mate;
        } else {
            root.stateFlags |= STALEMATE;
            best = 0;
            ++statistics.draw;
        }
    }
    // 4-5. The pass's result, its table entry and its history count.
    rootScore = static_cast<std::int16_t>(best);
    if (bestRootMove != nullptr) {
        storeHash(best, *bestRootMove, alpha, beta, root.mateLowerBound, root.mateUpperBound, 0, depth);
        historyOf(history_, *bestRootMove) += 1;
    }
    // 6. Every root move takes part in the next pass.
    for (Move* m = root.listStart; m != root.listEnd; ++m) m->flags &= static_cast<std::uint16_t>(~MOVE_DONE);
    return best;
}

SearchReport Searcher::makeReport(int depth, int score, Bound bound) const {
    SearchReport report;
    report.depth = depth;
    report.score = score;
    report.bound = bound;
    const ThreadWork others = stop_->othersWork();
    report.elapsed = elapsed();
    report.nodes = statistics.nodes + others.nodes;
    report.hashUseMilliPercent = table_.useMilliPercent();
    report.pv = pvTable_[0].data();
    report.bestMove = bestMove;
    report.selDepth = std::max<int>(statistics.selDepth, others.selDepth);
    report.tbHits = statistics.tbHits + others.tbHits;
    return report;
}

// A mate for the side to move within the moves the limits look for.
bool Searcher::mateLimitReached(int score) const {
    if (mateLimit_ <= 0 || score <= MATE_THRESHOLD) return false;
    const int movesToMate = (MATE_SCORE - score + 1) / 2;
    return movesToMate <= mateLimit_;
}

// ---------------------------------------------------------------------------
// Several lines: each pass scores the first `wanted` moves exactly with an
// open window, then searches every other move against the worst line kept,
// so that only a move that displaces it costs an exact score. No aspiration
// window and no mate-distance window at the root: each line's score must be
// exact on its own, not only the best one's.

void Searcher::searchLines(int depth) {
    PlyRecord& root = game_.current();
    const int wanted = std::min<int>(lineCount_, legalRootMoves_);
    iterationDepth_ = static_cast<std::uint16_t>(depth);
    statistics.depth = static_cast<std::uint8_t>(depth);
    computeMateBounds(root, depth, 0);
    rankRootMoves(root, depth, wanted);
    for (Move* m = root.listStart; m != root.listEnd; ++m) m->flags &= static_cast<std::uint16_t>(~MOVE_DONE);
    if (stopFlag_ || linesFound_ == 0) return;
    // The first line is the search's result, as a single line would be.
    const RootLine& first = lines_[0];
    bestMove = Move::fromIdentity(first.pv[0].identity());
    rootScore = static_cast<std::int16_t>(first.score);
    pvTable_[0] = first.pv;
    pvRowWritten_[0] = true;
    storeHash(first.score, bestMove, -INFINITE_SCORE, INFINITE_SCORE, root.mateLowerBound, root.mateUpperBound, 0,
              depth);
    historyOf(history_, bestMove) += 1;
    std::copy(lines_.begin(), lines_.begin() + linesFound_, completedLines_.begin());
    completedLineCount_ = linesFound_;
    if (listener_ != nullptr) {
        for (int k = 0; k < linesFound_; ++k) {
            SearchReport report = makeReport(depth, lines_[k].score, EXACT);
            report.pv = lines_[k].pv.data();
            report.line = k + 1;
            listener_->iterationCompleted(report);
        }
    }
    if (linesAreSettledMates(depth) || mateLimitReached(lines_[0].score)) stopFlag_ = true;
}

void Searcher::rankRootMoves(PlyRecord& root, int depth, int wanted) {
    linesFound_ = 0;
    clearKillersBelow(2);
    int number = 0;
    while (Move* m = MovePicker::pickInPlace(root)) {
        if ((m->flags & MOVE_ILLEGAL) != 0) {
            m->flags |= MOVE_DONE;
            continue;
        }
        const int alpha = linesFound_ < wanted ? -INFINITE_SCORE : lines_[wanted - 1].score;
        if (listener_ != nullptr) listener_->rootMoveStarted(*m, ++number, elapsed());
        const int s = searchMove(*m, alpha, INFINITE_SCORE, alpha, 0, depth);
        if (stopFlag_) return;
        m->score = static_cast<std::int16_t>(s);
        if (linesFound_ < wanted || s > alpha) insertLine(*m, s, wanted);
    }
}

// The move's line (the move, then the reply line its search left one row
// down) takes its place by score, after lines of equal score; the last line
// drops out when all `wanted` were kept.
void Searcher::insertLine(const Move& m, int score, int wanted) {
    int at = linesFound_ < wanted ? linesFound_ : wanted - 1;
    while (at > 0 && lines_[at - 1].score < score) {
        lines_[at] = lines_[at - 1];
        --at;
    }
    RootLine& line = lines_[at];
    line.score = score;
    line.pv[0] = Move::fromIdentity(m.identity());
    for (int column = 1; column < PV_PLIES; ++column) line.pv[column] = pvTable_[1][column];
    if (linesFound_ < wanted) ++linesFound_;
}

// Every line ends in a mate the depth already sees in full: deeper passes
// cannot change them.
bool Searcher::linesAreSettledMates(int depth) const {
    for (int k = 0; k < linesFound_; ++k) {
        const int score = lines_[k].score;
        const int plies = MATE_SCORE - (score < 0 ? -score : score);
        if (plies > depth || plies < 0 || (score <= MATE_THRESHOLD && score >= -MATE_THRESHOLD)) return false;
    }
    return true;
}
