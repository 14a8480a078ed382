// The UCI clock budget and score conversion: the limit each kind of `go`
// gives the searcher, and a whole game at the shortest control the budget is
// meant for, played on paper, never running out of time.
#include <gtest/gtest.h>

#include "engine/uci_time.h"
#include "search/searcher.h"

namespace {

GoLimits clock(std::int64_t white, std::int64_t black, std::int64_t increment = 0, std::int64_t movesToGo = 0) {
    GoLimits limits;
    limits.time[WHITE] = white;
    limits.time[BLACK] = black;
    limits.increment[WHITE] = limits.increment[BLACK] = increment;
    limits.movesToGo = movesToGo;
    return limits;
}

TEST(UciTime, LimitsByKindOfGo) {
    GoLimits infinite;
    infinite.infinite = true;
    infinite.moveTime = 1000;
    EXPECT_EQ(searchTimeLimit(infinite, WHITE), NO_TIME_LIMIT);
    GoLimits depthOnly;
    depthOnly.depth = 5;
    EXPECT_EQ(searchTimeLimit(depthOnly, WHITE), NO_TIME_LIMIT);
    EXPECT_FALSE(depthOnly.runsUntilStop(WHITE));
    EXPECT_TRUE(GoLimits{}.runsUntilStop(WHITE));
    // Only the opponent's clock: nothing to share, so it runs until stop.
    EXPECT_TRUE(clock(-1, 5000).runsUntilStop(WHITE));
    EXPECT_FALSE(clock(-1, 5000).runsUntilStop(BLACK));
    GoLimits moveTime;
    moveTime.moveTime = 1234;
    EXPECT_EQ(searchTimeLimit(moveTime, BLACK), 123u);
    moveTime.moveTime = 0;
    EXPECT_EQ(searchTimeLimit(moveTime, BLACK), MIN_LIMIT_CENTISECONDS);
    // The side to move's clock counts: 10 s shared over 30 moves after the reserve.
    EXPECT_EQ(searchTimeLimit(clock(10000, 60000), WHITE), (10000u - 50) / 30 / 10);
    EXPECT_EQ(searchTimeLimit(clock(60000, 10000), BLACK), (10000u - 50) / 30 / 10);
    // Move time and clock together: the smaller.
    GoLimits both = clock(10000, 10000);
    both.moveTime = 50;
    EXPECT_EQ(searchTimeLimit(both, WHITE), 5u);
}

struct BudgetCase {
    std::int64_t remaining, increment, movesToGo, expectedMs;
};

TEST(UciTime, ClockBudget) {
    for (const BudgetCase c : {BudgetCase{10000, 100, 0, 9950 / 30 + 75}, BudgetCase{10000, 0, 10, 995},
                               BudgetCase{10000, 0, 1, 4975},            // one move to go: half of it
                               BudgetCase{10000, 0, 500, 9950 / 50},     // a far horizon counts as 50 moves
                               BudgetCase{200, 100, 0, 75},              // the increment, within half of what is left
                               BudgetCase{40, 100, 0, 0},                // less than the reserve
                               BudgetCase{0, 0, 0, 0}}) {
        EXPECT_EQ(clockBudgetMs(clock(c.remaining, c.remaining, c.increment, c.movesToGo), WHITE), c.expectedMs)
            << c.remaining << " " << c.increment << " " << c.movesToGo;
    }
}

// 150 moves at 10 s + 0.1 s and at 40 moves in 10 s, each taking its budget
// plus a pessimistic 30 ms of delay beyond the searcher's own overshoot of a
// centisecond: the clock never falls below zero.
TEST(UciTime, ShortestControlsNeverRunOut) {
    constexpr std::int64_t DELAY_MS = 30 + 10;
    for (const bool increment : {true, false}) {
        std::int64_t remaining = 10000;
        for (int move = 0; move < 150; ++move) {
            const std::int64_t movesToGo = increment ? 0 : 40 - move % 40;
            const GoLimits limits = clock(remaining, remaining, increment ? 100 : 0, movesToGo);
            const std::int64_t used = std::int64_t{searchTimeLimit(limits, WHITE)} * 10 + DELAY_MS;
            remaining -= used;
            ASSERT_GT(remaining, 0) << "move " << move << (increment ? " at 10+0.1" : " at 40/10");
            remaining += increment ? 100 : 0;
            if (!increment && movesToGo == 1) remaining += 10000;
        }
    }
}

TEST(UciTime, Scores) {
    struct Case {
        int internal;
        bool isMate;
        int value;
    };
    for (const Case c : {Case{0, false, 0}, Case{-250, false, -250}, Case{MATE_THRESHOLD, false, MATE_THRESHOLD},
                         Case{MATE_SCORE - 1, true, 1}, Case{MATE_SCORE - 3, true, 2}, Case{MATE_SCORE - 4, true, 2},
                         Case{2 - MATE_SCORE, true, -1}, Case{4 - MATE_SCORE, true, -2}}) {
        const UciScore s = toUciScore(c.internal);
        EXPECT_EQ(s.isMate, c.isMate) << c.internal;
        EXPECT_EQ(s.value, c.value) << c.internal;
    }
}

}  // namespace
