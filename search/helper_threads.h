// Lazy SMP: helper threads that search the same root as the main search, each
// on its own copy of the game (its history included, so repetitions are
// seen) with its own searcher (move lists, killers, history, principal
// variation, pawn-structure cache, statistics), all sharing the main search's
// transposition table. What a helper finds reaches the main search through
// the table alone: the main thread reads the clock and the input, reports,
// and chooses the move. The threads live from one search to the next,
// waiting on a condition variable between them.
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
#include "search/clock.h"
#include "search/searcher.h"
#include "search/transposition.h"

// The most search threads, the main one included.
inline constexpr int MAX_SEARCH_THREADS = 256;

class HelperThreads {
public:
    explicit HelperThreads(TranspositionTable& table);
    // Stops a running search and ends every thread.
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // Ends the helpers there are (after their search stops) and starts
    // `helpers` new ones, 0 to MAX_SEARCH_THREADS - 1. When the system
    // refuses a thread, fewer run: count() tells how many.
    void setCount(int helpers);
    int count() const { return static_cast<int>(helpers_.size()); }

    // Every helper starts searching a copy of `root` to `maxDepth`, only the
    // given root moves when there are any, until stop() or until its own
    // search ends. The caller searches `root` itself only after this returns.
    void start(const Game& root, std::uint16_t maxDepth, const Move* rootMoves, int rootMoveCount);
    // Signals every helper to stop (each polls the signal at its periodic
    // check, every few thousand nodes) and returns once all are idle.
    void stop();

    // The helpers' nodes and deepest ply as each last published them (at its
    // periodic check and at the end of its search), for the main search's
    // totals; they count from the last start.
    std::uint64_t nodes() const;
    int selDepth() const;

private:
    struct Helper {
        std::unique_ptr<Game> game;
        Clock clock;  // never read: the main thread alone keeps the time
        std::unique_ptr<Searcher> searcher;
        SearchProgress progress;
        std::thread thread;
    };
    void run(Helper& helper, std::uint64_t seenGeneration);
    void endAll();

    TranspositionTable& table_;
    std::vector<std::unique_ptr<Helper>> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a new search, or the end
    std::condition_variable idle_;  // the last busy helper is done
    std::uint64_t generation_ = 0;  // searches started so far
    int busy_ = 0;
    bool quit_ = false;
    std::uint16_t maxDepth_ = 0;
    std::atomic<bool> stopSignal_{false};
};
