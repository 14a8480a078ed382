// The limits of a UCI `go` and the thinking time Kestrove takes from a clock.
// Times arrive in milliseconds; the searcher counts centiseconds.
//
// The clock budget keeps a reserve for the front end's and the adapter's
// delays (the Move Overhead option), then shares the rest over the moves to
// go (a fixed horizon when the control gives none) and adds most of the
// increment. It never plans more than half of what is left, so that even a
// control with a single move to go keeps time in hand. A budget under a
// centisecond ends the search at its first clock reading, and a clock with
// nothing beyond the reserve gets the first iteration's move: at 1 s + 0.01 s
// and above this never loses on time.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/limits.h"

// Milliseconds held back from every clock for delays outside the engine (the
// front end's, an adapter's, the network's): the Move Overhead option.
inline constexpr std::int64_t DEFAULT_MOVE_OVERHEAD_MS = 50;
inline constexpr std::int64_t LARGEST_MOVE_OVERHEAD_MS = 5000;

struct GoLimits {
    std::int64_t time[2] = {-1, -1};  // wtime, btime; -1 when not given
    std::int64_t increment[2] = {0, 0};
    std::int64_t movesToGo = 0;  // 0 when not given
    std::int64_t depth = -1;     // -1 when not given
    std::int64_t nodes = -1;     // -1 when not given
    std::int64_t moveTime = -1;  // -1 when not given
    std::int64_t perftDepth = -1;
    std::int64_t mate = -1;                                // moves to mate to search for; -1 when not given
    std::int64_t moveOverhead = DEFAULT_MOVE_OVERHEAD_MS;  // milliseconds held back from the clock
    bool infinite = false;
    bool ponder = false;  // the search runs on the opponent's time until ponderhit or stop

    bool hasClock(Colour side) const { return time[side] >= 0; }
    // Nothing limits `side`'s search but `stop` (or a depth, which does not
    // end the wait for `stop` when `infinite` was given). The opponent's clock
    // alone does not: the side to move has no time to share. A search for a
    // mate ends when it finds one.
    bool runsUntilStop(Colour side) const;
};

// Moves the remaining time is shared over when the control names none.
inline constexpr std::int64_t SUDDEN_DEATH_HORIZON = 30;
inline constexpr std::int64_t LONGEST_HORIZON = 50;
// The searcher's smallest limit: it ends the search at its first clock
// reading (4,096 nodes), the quickest answer it can give after a search.
inline constexpr std::uint32_t MIN_LIMIT_CENTISECONDS = 0;

inline constexpr std::int64_t MS_PER_CENTISECOND = 10;
// The largest time (clock, increment or move time) a search can honour: the
// searcher's longest limit, about 497 days. Larger values are cut to it.
inline constexpr std::int64_t LARGEST_TIME_MS = static_cast<std::int64_t>(NO_TIME_LIMIT - 1) * MS_PER_CENTISECOND;

// The value after a limit word of `go` is a whole number of 0 or more. A
// word that starts like a number (a digit or a sign) is the limit's value
// even when it is malformed; any other word is left to be read on its own.
bool startsLikeNumber(const char* word);

// Thinking time in milliseconds for the side to move from its clock.
std::int64_t clockBudgetMs(const GoLimits& limits, Colour side);
// The clock leaves nothing beyond the held-back time: only a first
// iteration's move can be afforded.
bool clockIsSpent(const GoLimits& limits, Colour side);

// The searcher's time limit for this `go`, in centiseconds.
std::uint32_t searchTimeLimit(const GoLimits& limits, Colour side);

// A score for `info score`: centipawns, or moves to mate (negative when the
// side to move is mated). Internally a side mated at ply p scores p - 10000.
struct UciScore {
    bool isMate = false;
    int value = 0;
};
UciScore toUciScore(int score);
