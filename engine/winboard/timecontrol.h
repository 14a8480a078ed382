// Time control: the `level` settings and the arithmetic that turns them,
// the game's ply count and the engine's own clock into a thinking time per
// move. All sums are done in 64 bits, so no setting can overflow them or make
// them loop; the settings themselves stay 16-bit fields.
#pragma once

#include <cstdint>

struct TimeControl {
    std::uint16_t nMovesPerTimeControl = 40;  // 0: the whole game is one control
    std::uint16_t baseTime = 300;             // seconds per control
    std::uint16_t increment = 0;              // seconds added per move
};

// The budget when no time is left at all.
inline constexpr std::uint32_t MIN_BUDGET_CENTISECONDS = 10;

// Sets the control from the three `level` arguments. A negative value is
// refused with an error line; values stored before the refusal stay stored.
// Returns whether all three were accepted.
bool applyLevel(TimeControl& control, const char* moves, const char* base, const char* increment);

// Centiseconds the engine may have used by ply `plyCount`: a base time per
// completed or current control, or the base plus the increments so far; in
// sudden death a fifth is kept back during the first 40 moves.
std::uint64_t allottedTime(const TimeControl& control, int plyCount);

// allotted − used, or 0 when the clock already shows more; at most 32 bits.
std::uint32_t remainingTime(std::uint64_t allotted, std::uint32_t used);

// Moves left in the current control; never 0.
std::uint16_t countMovesToGo(const TimeControl& control, int plyCount);

// Thinking time for the coming move from the time remaining: a reserve of 2%
// of the base time is kept back, the rest shared over the moves to go.
std::uint32_t budgetFromRemaining(const TimeControl& control, std::uint32_t remaining, std::uint16_t movesToGo);
