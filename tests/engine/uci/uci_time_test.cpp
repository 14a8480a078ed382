// The UCI clock budget and score conversion: the limit each kind of `go`
// gives the searcher, and whole games at controls from 1 s + 0.01 s upward,
// played on paper, never running out of time.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/uci/go_limits.h"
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
                               BudgetCase{10000, 0, 1, 4975},         // one move to go: half of it
                               BudgetCase{10000, 0, 500, 9950 / 50},  // a far horizon counts as 50 moves
                               BudgetCase{200, 100, 0, 75},           // the increment, within half of what is left
                               BudgetCase{40, 100, 0, 0},             // less than the reserve
                               BudgetCase{0, 0, 0, 0}}) {
        EXPECT_EQ(clockBudgetMs(clock(c.remaining, c.remaining, c.increment, c.movesToGo), WHITE), c.expectedMs)
            << c.remaining << " " << c.increment << " " << c.movesToGo;
    }
}

// A control as a front end plays it: a base time, an increment, and the
// moves it covers (0: the whole game), with the delay outside the engine
// assumed at that speed (front end, adapter, pipes).
struct Control {
    const char* name;
    std::int64_t baseMs, incrementMs, moves, delayMs;
};

// What a move costs on paper: its limit, a centisecond more for the search's
// clock readings and the clock's ticks, and the delay; on a spent clock the
// first iteration alone (a few milliseconds) and the delay.
std::int64_t moveCostMs(const GoLimits& limits, std::int64_t delayMs) {
    constexpr std::int64_t OVERSHOOT_MS = 10;
    constexpr std::int64_t FIRST_ITERATION_MS = 3;
    if (clockIsSpent(limits, WHITE)) return FIRST_ITERATION_MS + delayMs;
    return std::int64_t{searchTimeLimit(limits, WHITE)} * MS_PER_CENTISECOND + OVERSHOOT_MS + delayMs;
}

// 150 moves at each control from 1 s + 0.01 s upward, each taking its cost:
// the clock never runs out.
TEST(UciTime, ControlsFromOneSecondNeverRunOut) {
    const Control controls[] = {
        {"1+0.01", 1000, 10, 0, 5},         {"2+0.02", 2000, 20, 0, 8},        {"10+0.1", 10000, 100, 0, 30},
        {"60+0.6", 60000, 600, 0, 30},      {"40/10", 10000, 0, 40, 30},       {"40/2", 2000, 0, 40, 8},
        {"1 move in 0.2 s", 200, 0, 1, 20}, {"1 move in 1 s", 1000, 0, 1, 30}, {"5/1+0.01", 1000, 10, 5, 5},
    };
    for (const Control& c : controls) {
        std::int64_t remaining = c.baseMs;
        for (int move = 0; move < 150; ++move) {
            const std::int64_t movesToGo = c.moves > 0 ? c.moves - move % c.moves : 0;
            GoLimits limits = clock(remaining, remaining, c.incrementMs, movesToGo);
            remaining -= moveCostMs(limits, c.delayMs);
            ASSERT_GT(remaining, 0) << c.name << ", move " << move;
            remaining += c.incrementMs;
            if (movesToGo == 1) remaining += c.baseMs;
        }
    }
}

// Clocks of a few milliseconds, with and without moves to go: no more than
// half of what is left beyond the held-back time is planned, and a clock at
// or below the held-back time is spent (the first iteration's move).
TEST(UciTime, TinyClocks) {
    for (const std::int64_t remaining : {0, 1, 5, 20, 49, 50, 51, 60, 100, 150}) {
        for (const std::int64_t movesToGo : {0, 1, 2}) {
            const GoLimits limits = clock(remaining, remaining, 0, movesToGo);
            const std::int64_t budget = clockBudgetMs(limits, WHITE);
            EXPECT_LE(budget, std::max<std::int64_t>(remaining - DEFAULT_MOVE_OVERHEAD_MS, 0) / 2) << remaining;
            EXPECT_EQ(clockIsSpent(limits, WHITE), remaining <= DEFAULT_MOVE_OVERHEAD_MS) << remaining;
            EXPECT_LE(std::int64_t{searchTimeLimit(limits, WHITE)} * MS_PER_CENTISECOND, budget) << remaining;
        }
    }
}

// The Move Overhead option replaces the fixed reserve.
TEST(UciTime, MoveOverheadIsHeldBack) {
    for (const std::int64_t overhead : {std::int64_t{0}, DEFAULT_MOVE_OVERHEAD_MS, std::int64_t{1000}}) {
        GoLimits limits = clock(3000, 3000, 0, 1);
        limits.moveOverhead = overhead;
        EXPECT_EQ(clockBudgetMs(limits, WHITE), (3000 - overhead) / 2) << overhead;
        limits.time[WHITE] = overhead;
        EXPECT_TRUE(clockIsSpent(limits, WHITE)) << overhead;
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
