// One turn's thinking, the same for every front end: the book, else the
// search with the level's limits, the level's choice among its lines and its
// thinking time.
#include <algorithm>
#include <array>
#include <cstdio>

#include "board/keys.h"
#include "board/notation.h"
#include "engine/core/engine.h"
#include "search/tablebase_root.h"

namespace {

// The engine resigns when the position is this bad and the search found it
// worse still.
constexpr std::int16_t RESIGN_EVALUATION = -600;

}  // namespace

ThinkResult Engine::think(const ThinkLimits& limits, TurnTiming& timing, SearchListener& listener) {
    ThinkResult result;
    if (limits.mayPlayBook && strength_.playsBookMoves() && tryBookMove(result)) return result;
    if (tryTablebaseMove(limits, listener, result)) return result;
    // A level draws its setting for each move; full strength draws nothing.
    const LevelSetting level = strength_.settingForMove(drawRandom15);
    Searcher& search = *searcher_;
    search.setListener(&listener);
    search.setRootMoves(limits.rootMoves, limits.rootMoveCount);
    search.setLineCount(std::max(limits.lines, level.lines));
    search.setNodeLimit(level.nodes);
    const std::uint16_t depth = std::min(limits.maxDepth, level.depth);
    // A weakened level searches alone: its node and depth limits are tuned
    // for one thread, and helpers would only make it stronger.
    const bool helped = !strength_.isLimited() && helpers_->count() > 0;
    if (helped) {
        search.setHelpers(helpers_.get());
        helpers_->start(*game_, depth, limits.rootMoves, limits.rootMoveCount);
    }
    search.findBestMove(depth, limits.startTime, timing.timeLimit());
    if (helped) {
        helpers_->stop();
        search.setHelpers(nullptr);
    }
    // The move is the main thread's: its search, the one the front end hears,
    // profits from the helpers' entries in the shared table, and its line is
    // the one reported. (Voting among the threads' results would need
    // match evidence to beat this.)
    result.move = strength_.isLimited() ? chooseLevelMove(search, level, drawRandom15) : search.bestMove;
    if (strength_.isLimited() && !result.move.isEmpty()) {
        takeLevelThinkingTime(timing.levelBudget(), limits.startTime, listener);
    }
    search.setListener(nullptr);
    search.setRootMoves(nullptr, 0);
    search.setLineCount(1);
    search.setNodeLimit(NO_NODE_LIMIT);
    return result;
}

// The book's choice, as a legal move of the position: the Polyglot book's
// when one is set, else the text book's.
bool Engine::tryBookMove(ThinkResult& result) {
    // The books hold standard chess: a Chess960 game has no use for them.
    if (!game_->board.castling.isStandard()) return false;
    if (usesBookFile_) {
        result.move = polyglotBook_.chooseMove(*game_, generator_);
        result.fromBook = !result.move.isEmpty();
        return result.fromBook;
    }
    const char* choice = book_->chooseMove();
    if (choice == nullptr) return false;
    result.move = findLegalMove(choice, STANDARD_CASTLING);
    result.fromBook = !result.move.isEmpty();
    return result.fromBook;
}

// At full strength, a root position the tablebases know needs no search: the
// move that keeps the best result, reported as one line with its exact score.
// Several lines asked for are left to the search, which asks the tables below
// the root.
bool Engine::tryTablebaseMove(const ThinkLimits& limits, SearchListener& listener, ThinkResult& result) {
    if (tablebases_.maxPieces() == 0 || strength_.isLimited() || limits.lines > 1) return false;
    TablebaseRootMove choice;
    if (!chooseTablebaseMove(*game_, generator_, tablebases_, limits.rootMoves, limits.rootMoveCount, choice)) {
        return false;
    }
    Searcher& search = *searcher_;
    search.clearSearch();
    search.bestMove = choice.move;
    search.rootScore = static_cast<std::int16_t>(choice.score);
    search.statistics.tbHits = static_cast<std::uint64_t>(choice.probes);
    std::array<Move, PV_PLIES> pv{};
    pv[0] = choice.move;
    SearchReport report;
    report.depth = 1;
    report.score = choice.score;
    report.elapsed = clock_.read() - limits.startTime;
    report.pv = pv.data();
    report.tbHits = search.statistics.tbHits;
    listener.passCompleted(report, search.statistics);
    listener.iterationCompleted(report);
    result.move = choice.move;
    return true;
}

// A weakened level that found its move early still takes a person's time
// over it; the listener, asked as a search asks it, may end the wait.
void Engine::takeLevelThinkingTime(std::uint32_t budget, std::uint32_t startTime, SearchListener& listener) {
    takeThinkingTime(
        levelThinkingTime(budget), [&] { return clock_.read() - startTime; },
        [&] { return listener.shouldStop(searcher_->statistics.nodes); });
}

bool Engine::searchAdvisesResigning() const {
    const Searcher& search = *searcher_;
    return configuration_.resignEnabled && !strength_.isLimited() && search.rootEval <= RESIGN_EVALUATION &&
           search.rootScore < search.rootEval;
}
