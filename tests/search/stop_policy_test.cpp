// What ends a search besides its depth: the main search's clock against the
// time limit (none while pondering, the budget from the ponderhit on), the
// nodes of every thread against the node limit, a helper's signal; and the
// soft limit after which no new iteration starts.
#include "search/stop_policy.h"

#include <gtest/gtest.h>

#include <memory>

#include "board/keys.h"
#include "board/random.h"
#include "movegen/game_end.h"
#include "search/searcher.h"
#include "support/position.h"
#include "support/search_limits.h"

namespace {

std::uint32_t scriptedNow = 0;
std::uint32_t scriptedTime() { return scriptedNow; }

struct ClockCase {
    const char* name;
    SearchLimits limits;
    std::uint32_t ponderhitAt;  // NO_TIME_LIMIT for none
    std::uint32_t stopsAt;      // the first reading that stops; NO_TIME_LIMIT for never
};

SearchLimits timed(std::uint32_t hardTime, bool infinite = false, bool ponder = false) {
    SearchLimits limits = limitsOf(10, 0, hardTime);
    limits.infinite = infinite;
    limits.ponder = ponder;
    return limits;
}

// Readings from 0 to 2,000 centiseconds after the start, the start itself at
// 500 on the clock.
TEST(ClockStop, EndsAtTheTimeLimitAsThingsStand) {
    const ClockCase cases[] = {
        {"Budget", timed(300), NO_TIME_LIMIT, 300},
        {"NoLimit", timed(NO_TIME_LIMIT), NO_TIME_LIMIT, NO_TIME_LIMIT},
        {"InfiniteIgnoresItsBudget", timed(300, true), NO_TIME_LIMIT, NO_TIME_LIMIT},
        {"PonderWithoutPonderhit", timed(300, false, true), NO_TIME_LIMIT, NO_TIME_LIMIT},
        {"PonderhitStartsTheBudget", timed(300, false, true), 700, 1000},
        {"PonderhitWithoutABudget", timed(NO_TIME_LIMIT, false, true), 700, NO_TIME_LIMIT},
    };
    constexpr std::uint32_t START = 500;
    constexpr std::uint32_t LAST = 2000;
    for (const ClockCase& c : cases) {
        scriptedNow = 0;
        Clock clock(scriptedTime);
        clock.start();
        ClockStop stop(clock);
        SearchLimits limits = c.limits;
        limits.startTime = START;
        scriptedNow = START;
        stop.start(limits);
        std::uint32_t stoppedAt = NO_TIME_LIMIT;
        for (std::uint32_t t = 0; t <= LAST && stoppedAt == NO_TIME_LIMIT; t += 50) {
            scriptedNow = START + t;
            if (t == c.ponderhitAt) stop.ponderhit();
            if (stop.shouldStop(SearchStatistics{})) stoppedAt = t;
        }
        EXPECT_EQ(stoppedAt, c.stopsAt) << c.name;
    }
}

// The node limit counts the helpers' published work with the main search's.
TEST(ClockStop, NodeLimitCountsEveryThread) {
    Clock clock(scriptedTime);
    SharedWork helpers;
    ClockStop stop(clock);
    stop.setHelperWork(&helpers);
    SearchLimits limits = limitsOf(10);
    limits.nodes = 10'000;
    stop.start(limits);
    SearchStatistics own;
    own.nodes = 6'000;
    EXPECT_FALSE(stop.shouldStop(own));
    helpers.add(3'999, 5, 0);
    EXPECT_FALSE(stop.shouldStop(own));
    helpers.add(1, 9, 2);
    EXPECT_TRUE(stop.shouldStop(own));
    const ThreadWork work = stop.othersWork();
    EXPECT_EQ(work.nodes, 4'000u);
    EXPECT_EQ(work.selDepth, 9);
    EXPECT_EQ(work.tbHits, 2u);
}

// A helper publishes only what it did since its last check, and stops at the signal.
TEST(SignalStop, PublishesDifferencesAndObeysTheSignal) {
    SharedWork work;
    std::atomic<bool> signal{false};
    SignalStop stop(work, signal);
    stop.start(SearchLimits{});
    SearchStatistics own;
    own.nodes = 4096;
    EXPECT_FALSE(stop.shouldStop(own));
    own.nodes = 8192;
    own.tbHits = 3;
    EXPECT_FALSE(stop.shouldStop(own));
    signal = true;
    EXPECT_TRUE(stop.shouldStop(own));
    EXPECT_EQ(work.read().nodes, 8192u);
    EXPECT_EQ(work.read().tbHits, 3u);
}

// Past the soft limit no new iteration starts; the first always does.
TEST(Searcher, NoIterationStartsAfterTheSoftLimit) {
    seedRandom(1);
    initKeys();
    auto game = std::make_unique<Game>();
    scriptedNow = 0;
    Clock clock(scriptedTime);
    TranspositionTable table(1);
    Searcher searcher(*game, table, clock);
    MoveGenerator generator;
    ASSERT_TRUE(setUpPosition(*game, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w"));
    markEndOfGame(*game, generator);
    clock.start();
    SearchLimits limits = limitsOf(6);
    searcher.findBestMove(limits);
    EXPECT_EQ(searcher.statistics.depth, 6);
    // The clock stands still at the soft limit itself: only depth 1 is searched.
    limits.softTime = 0;
    searcher.findBestMove(limits);
    EXPECT_EQ(searcher.statistics.depth, 1);
    EXPECT_FALSE(searcher.bestMove.isEmpty());
}

}  // namespace
