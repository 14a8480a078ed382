// The search threads and the search's one entry. Thread 0 is the main
// search: it runs on the caller's thread, on the game itself, reads the clock
// and tells the listener. The others are helpers (Lazy SMP): each searches
// the same root on its own copy of the game (its history included, so
// repetitions are seen) with its own searcher (move lists, killers, history,
// principal variation, pawn-structure cache, statistics), all sharing the
// transposition table. What a helper finds reaches the main search through
// the table alone. The roles differ by their stop policy (stop_policy.h)
// and by the depths a helper leaves out; the pool sums the threads' nodes,
// selective depth and table hits. The helpers live from one search to the
// next, waiting on a condition variable between them.
//
// At a root the Syzygy tables know, the entry keeps the search to the moves
// that keep the best result (every win within the fifty-move rule, every
// draw, the longest resistance in a loss), so the search still chooses the
// natural move among them and the front end hears the tables' score. A root
// the Gaviota tables know needs no search: the entry plays the move that
// keeps the best result from them (among the Syzygy tables' moves, when both
// know it), before any thread starts. Below the root every thread asks the
// tables.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/game.h"
#include "board/move.h"
#include "movegen/generator.h"
#include "search/clock.h"
#include "search/limits.h"
#include "search/listener.h"
#include "search/searcher.h"
#include "search/stop_policy.h"
#include "search/syzygy_probing.h"
#include "search/tablebases.h"
#include "search/transposition.h"

// What a search found.
struct SearchResult {
    Move best{};       // identity bytes; empty when the position had nothing to search
    int score = 0;     // of the last completed iteration, from the side to move's view
    int rootEval = 0;  // the root's static evaluation (0 when the tablebases chose)
    bool fromTablebases = false;
};

class SearchThreads {
public:
    // The main search works on `game` and reads `clock`; the table is shared
    // by every thread.
    SearchThreads(Game& game, TranspositionTable& table, Clock& clock);
    // Stops a running search and ends every helper.
    ~SearchThreads();
    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;

    // The main search and threads - 1 helpers (1 to MAX_SEARCH_THREADS).
    // When the system refuses a thread, fewer run: count() tells how many.
    void setCount(int threads);
    int count() const { return 1 + static_cast<int>(helpers_.size()); }

    // The tablebases every thread asks below the root, and the entry at the
    // root; null for none.
    void setTablebases(const Tablebases* tablebases);
    // The Syzygy tables and their settings, for the root and for every thread.
    void setSyzygy(const SyzygyProbing& probing);

    // The search entry: the current position of the game, within `limits`,
    // told to `listener` (null for none), which is also asked at every
    // clock reading whether to stop. Returns once every thread has stopped.
    SearchResult search(const SearchLimits& limits, SearchListener* listener);
    // During a ponder search (from the listener): the opponent played the
    // move pondered on, and the search's budget runs from now.
    void ponderhit() { mainStop_.ponderhit(); }
    // The budget of the last search on its own time (0 for none, or while
    // it still pondered).
    std::uint32_t budget() const { return mainStop_.budget(); }

    // The main search, for what its last search left: its lines, its
    // principal variation, the table.
    const Searcher& main() const { return main_; }
    Searcher& main() { return main_; }

    // The helpers' work so far, as they last published it.
    ThreadWork helperWork() const { return helperWork_.read(); }

private:
    struct Helper {
        std::unique_ptr<Game> game;
        Clock clock;  // never read: the main search alone keeps the time
        std::unique_ptr<Searcher> searcher;
        std::unique_ptr<SignalStop> stop;
        DepthSkip skip;
        int index = 0;  // from 0, the first helper's
        std::thread thread;
    };
    struct SyzygyRoot;
    bool keepSyzygyRootMoves(SearchLimits& limits, SyzygyRoot& root);
    bool playFromTablebases(const SearchLimits& limits, SearchListener* listener, SearchResult& result);
    void startHelpers(const SearchLimits& limits, int helpers);
    void stopHelpers();
    void run(Helper& helper, std::uint64_t seenGeneration);
    void endHelpers();

    Game& game_;
    TranspositionTable& table_;
    Clock& clock_;
    Searcher main_;
    ClockStop mainStop_;
    MoveGenerator generator_;  // the tablebases' root choice
    const Tablebases* tablebases_ = nullptr;
    SyzygyProbing syzygy_;
    RootRanking syzygyRanking_;  // the root's moves as the tables rank them
    std::vector<std::unique_ptr<Helper>> helpers_;
    SharedWork helperWork_;
    std::atomic<bool> stopSignal_{false};
    // The helpers' search: set under the lock while every helper is idle.
    std::mutex mutex_;
    std::condition_variable wake_;  // a new search, or the end
    std::condition_variable idle_;  // the last busy helper is done
    std::uint64_t generation_ = 0;  // searches started so far
    int busy_ = 0;
    int activeHelpers_ = 0;  // the first this many helpers take part in the search
    bool quit_ = false;
    SearchLimits helperLimits_;
};
