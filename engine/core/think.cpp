// One turn's thinking, the same for every front end: the book, else the
// search with the level's limits, the level's choice among its lines and its
// thinking time.
#include <algorithm>

#include "board/keys.h"
#include "board/notation.h"
#include "engine/core/engine.h"

namespace {

// The engine resigns when the position is this bad and the search found it
// worse still.
constexpr int RESIGN_EVALUATION = -600;

}  // namespace

ThinkResult Engine::think(const ThinkRequest& request, SearchListener& listener, TurnTiming* timing) {
    // 1. The turn's time counts from here, on the engine's own clock.
    const std::uint32_t startTime = clock_.read();
    clock_.start();
    ThinkResult result;
    // 2. The book, when the front end and the level let it answer.
    if (request.mayPlayBook && strength_.playsBookMoves() && tryBookMove(result)) {
        clock_.stop();
        return result;
    }
    // 3. The front end's limits, the time now that a search is due.
    SearchLimits limits = request.limits;
    limits.startTime = startTime;
    if (timing != nullptr) limits.hardTime = timing->timeLimit();
    // 4. The level narrows them: it draws its setting for each move (full
    // strength draws nothing). A weakened level searches alone, as its node
    // and depth limits are tuned for one thread, and plays its own moves
    // where the tablebases know better.
    const LevelSetting level = strength_.settingForMove(drawRandom15);
    limits.depth = std::min(limits.depth, level.depth);
    limits.nodes = std::min(limits.nodes, level.nodes);
    limits.lines = std::max(limits.lines, level.lines);
    if (strength_.isLimited()) {
        limits.threads = 1;
        limits.rootFromTablebases = false;
    }
    // 5. The search threads.
    lastSearch_ = threads_->search(limits, &listener);
    // 6. The level's choice among its lines, and a person's thinking time.
    result.move = strength_.isLimited() ? chooseLevelMove(threads_->main(), level, drawRandom15) : lastSearch_.best;
    if (strength_.isLimited() && !result.move.isEmpty()) {
        takeLevelThinkingTime(threads_->budget(), startTime, listener);
    }
    clock_.stop();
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

// A weakened level that found its move early still takes a person's time
// over it; the listener, asked as a search asks it, may end the wait.
void Engine::takeLevelThinkingTime(std::uint32_t budget, std::uint32_t startTime, SearchListener& listener) {
    takeThinkingTime(
        levelThinkingTime(budget), [&] { return clock_.read() - startTime; },
        [&] { return listener.shouldStop(threads_->main().statistics.nodes); });
}

bool Engine::searchAdvisesResigning() const {
    // Scores as the searcher keeps them, in 16 bits.
    const auto eval = static_cast<std::int16_t>(lastSearch_.rootEval);
    const auto score = static_cast<std::int16_t>(lastSearch_.score);
    return configuration_.resignEnabled && !strength_.isLimited() && eval <= RESIGN_EVALUATION && score < eval;
}

Move Engine::expectedReply(const Move& best) {
    const Searcher& main = threads_->main();
    const PvTable& pv = main.pvTable();
    Move reply = pv[0][0].sameIdentity(best) ? pv[0][1] : Move{};
    const Move played = findLegalMove(best);
    if (played.isEmpty()) return Move{};
    game_->makeMove(played);
    if (reply.isEmpty()) {
        Move stored{};
        table_->probe(game_->current().key, 0, -INFINITE_SCORE, INFINITE_SCORE, 0, stored);
        reply = stored;
    }
    const bool legal = !reply.isEmpty() && !findLegalMove(reply).isEmpty();
    game_->takeBack();
    return legal ? reply : Move{};
}

// The legal move of the current position that `m` (identity bytes) names,
// as the move list holds it; empty when there is none.
Move Engine::findLegalMove(const Move& m) {
    for (const Move& candidate : legalMoves()) {
        if (candidate.sameIdentity(m)) return candidate;
    }
    return Move{};
}
