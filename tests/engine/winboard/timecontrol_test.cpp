// Time control: level and its refusals, the budgets of the engine's turn,
// and settings that must not overflow or loop.
#include <gtest/gtest.h>

#include <string>

#include "engine/winboard/timecontrol.h"

namespace {

// Checks how a level command is read into a TimeControl and how that control becomes a time budget
// for one move. Level rows go through applyLevel, which stores the values or writes an error line
// to standard output. Budget rows follow the engine's chain: allottedTime, less the time used,
// gives the remaining time, and countMovesToGo and budgetFromRemaining turn that into the share
// for the next move. The control holds seconds, while the budgets are in hundredths of a second,
// so 300 becomes 30000. Each row works on its own control.
struct LevelCase {
    const char* name;
    const char* moves;
    const char* base;
    const char* increment;
    // For a refused command this is what must be left in the control: the default of 40 moves, 300
    // seconds and no increment, overwritten by the arguments accepted before the bad one.
    TimeControl expected;
    std::string output;
};

class Level : public testing::TestWithParam<LevelCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

// Starts from a default control, so that values kept after a refusal can be told from newly stored
// ones.
TEST_P(Level, SetsOrRefuses) {
    const LevelCase& c = GetParam();
    TimeControl control;
    // Has to start before applyLevel, whose error line is compared as part of the result.
    testing::internal::CaptureStdout();
    const bool accepted = applyLevel(control, c.moves, c.base, c.increment);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    // Ties the return value to the output: true exactly when no error line was written.
    EXPECT_EQ(accepted, c.output.empty());
    EXPECT_EQ(control.nMovesPerTimeControl, c.expected.nMovesPerTimeControl);
    EXPECT_EQ(control.baseTime, c.expected.baseTime);
    EXPECT_EQ(control.increment, c.expected.increment);
}

// Arguments are stored one by one, so NegativeIncrement keeps the new 30 moves and 60 seconds.
// Each value is cut to 16 bits: 1093 minutes are 65580 seconds, stored as 44. Huge minutes first
// stop at the largest 64-bit signed number; times 60 plus 99, in wrapping unsigned arithmetic,
// that leaves 39.
INSTANTIATE_TEST_SUITE_P(
    Engine, Level,
    testing::Values(LevelCase{"MovesMinutes", "40", "5", "0", {40, 300, 0}, ""},
                    LevelCase{"MinutesAndSeconds", "0", "2:30", "12", {0, 150, 12}, ""},
                    LevelCase{"FractionalIncrementReadsItsWholePart", "0", "0:05", "0.1", {0, 5, 0}, ""},
                    LevelCase{"NegativeMoves",
                              "-1",
                              "5",
                              "0",
                              {40, 300, 0},
                              "Error (Negative number of moves not allowed in 'level' command): -1\n"},
                    LevelCase{"NegativeMinutesKeepStoredMoves",
                              "20",
                              "-5",
                              "0",
                              {20, 300, 0},
                              "Error (Negative time not allowed in 'level' command): -5\n"},
                    LevelCase{"NegativeMinutesBeforeColon",
                              "40",
                              "-1:30",
                              "0",
                              {40, 300, 0},
                              "Error (Negative time not allowed in 'level' command): -1\n"},
                    LevelCase{"NegativeSecondsQuoteTheMinutes",
                              "40",
                              "1:-30",
                              "0",
                              {40, 300, 0},
                              "Error (Negative time not allowed in 'level' command): 1\n"},
                    LevelCase{"NegativeIncrement",
                              "30",
                              "1",
                              "-2",
                              {30, 60, 0},
                              "Error (Negative time increment not allowed in 'level' command): -2\n"},
                    LevelCase{"LargeValuesAreCutTo16Bits", "65537", "1093", "65536", {1, 65580 - 65536, 0}, ""},
                    LevelCase{"HugeValuesDoNotOverflow",
                              "99999999999999999999",
                              "99999999999999999999:99",
                              "1",
                              {65535, static_cast<std::uint16_t>(0x7fffffffffffffffULL * 60 + 99), 1},
                              ""}),
    [](const testing::TestParamInfo<LevelCase>& param) { return std::string(param.param.name); });

// One position on the clock and the three values worked out from it in turn.
struct BudgetCase {
    const char* name;
    TimeControl control;
    // Half-moves played by both sides; half of it, rounded down, is the number of moves the side
    // to move has made.
    int plyCount;
    std::uint32_t used;
    std::uint32_t remaining;
    std::uint16_t movesToGo;
    std::uint32_t budget;
};

class Budget : public testing::TestWithParam<BudgetCase> {};
void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.name; }

// Checks each step by itself, so a failure shows where the chain first goes wrong.
TEST_P(Budget, SharesTheRemainingTime) {
    const BudgetCase& c = GetParam();
    const std::uint32_t remaining = remainingTime(allottedTime(c.control, c.plyCount), c.used);
    EXPECT_EQ(remaining, c.remaining);
    const std::uint16_t movesToGo = countMovesToGo(c.control, c.plyCount);
    EXPECT_EQ(movesToGo, c.movesToGo);
    EXPECT_EQ(budgetFromRemaining(c.control, remaining, movesToGo), c.budget);
}

// The part kept back is 2 hundredths per second of base time: 600 for 300 seconds, 240 for 120. At
// half-move 81 Black has made 40 moves, so a second base time is added: 60000 - 30000 = 30000. An
// overrun clock counts as 0 left and still gets a budget of 10, but 29400 / 31769 rounds down to 0
// and stays there.
INSTANTIATE_TEST_SUITE_P(
    Engine, Budget,
    testing::Values(
        // 30000 left, 40 moves to go, 600 kept back: 29400 / 40.
        BudgetCase{"InitialControlAsBlack", {40, 300, 0}, 1, 0, 30000, 40, 735},
        // Sudden death keeps a fifth back: 24000, less 600, over 40 moves.
        BudgetCase{"SuddenDeath", {0, 300, 0}, 0, 0, 24000, 40, 585},
        // 12000 + 5 increments of 1200, less 3000 used; 14760 / 35.
        BudgetCase{"Increment", {0, 120, 12}, 10, 3000, 15000, 35, 421},
        BudgetCase{"SecondControlAddsABaseTime", {40, 300, 0}, 81, 30000, 30000, 40, 735},
        BudgetCase{"SuddenDeathAfterMove40KeepsNothingBack", {0, 300, 0}, 80, 0, 30000, 10, 2940},
        BudgetCase{"IncrementAfterMove40", {0, 60, 2}, 90, 0, 6000 + 45 * 200, 2, (15000 - 120) / 2},
        BudgetCase{"ClockPastTheAllottedTime", {40, 300, 0}, 1, 30001, 0, 40, 10},
        // 2 x 32768 does not fit 16 bits; the control must still work.
        BudgetCase{"HugeMovesPerControl", {32768, 300, 0}, 1999, 0, 30000, 31769, 0},
        BudgetCase{"LargestMovesPerControl", {65535, 65535, 0}, 3, 0, 6553500, 65534, (6553500 - 131070) / 65534},
        // Increments add up beyond 32 bits: the remaining time is capped.
        BudgetCase{"IncrementsBeyond32Bits", {0, 65535, 65535}, 1998, 0, 4294967295u, 2, (4294967295u - 131070) / 2}),
    [](const testing::TestParamInfo<BudgetCase>& param) { return std::string(param.param.name); });

}  // namespace
