/*
 * Turns the limits of one `go` into a single search time, and a search score into the form `info
 * score` reports. searchTimeLimit takes the smaller of the move time and the share clockBudgetMs
 * grants from the side's clock. Sums stay in milliseconds until toCentiseconds rounds the result
 * down.
 */
#include "engine/uci/go_limits.h"

#include <algorithm>
#include <cctype>

#include "engine/core/numbers.h"

#include "search/searcher.h"

namespace {

// Share of the increment spent on the move it comes with: the rest builds a
// cushion against the delays the reserve does not cover.
constexpr std::int64_t INCREMENT_NUMERATOR = 3;
constexpr std::int64_t INCREMENT_DENOMINATOR = 4;
constexpr std::int64_t LARGEST_SHARE_DIVISOR = 2;

std::uint32_t toCentiseconds(std::int64_t ms) {
    const std::int64_t cs = ms / MS_PER_CENTISECOND;
    // The upper bound stays one below NO_TIME_LIMIT, so a huge finite budget is never taken for no
    // limit.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(cs, MIN_LIMIT_CENTISECONDS, NO_TIME_LIMIT - 1));
}

}  // namespace

bool startsLikeNumber(const char* word) {
    // The cast matters: isdigit is undefined for negative char values.
    return word != nullptr &&
           (std::isdigit(static_cast<unsigned char>(word[0])) != 0 || word[0] == '+' || word[0] == '-');
}

bool GoLimits::runsUntilStop(Colour side) const {
    return infinite || (!hasClock(side) && moveTime < 0 && nodes < 0 && depth < 0 && mate < 0);
}

std::int64_t clockBudgetMs(const GoLimits& limits, Colour side) {
    const std::int64_t available = std::max<std::int64_t>(limits.time[side] - limits.moveOverhead, 0);
    const std::int64_t horizon =
        limits.movesToGo > 0 ? std::min(limits.movesToGo, LONGEST_HORIZON) : SUDDEN_DEATH_HORIZON;
    const std::int64_t increment = std::max<std::int64_t>(limits.increment[side], 0);
    const std::int64_t share = available / horizon + increment * INCREMENT_NUMERATOR / INCREMENT_DENOMINATOR;
    // The cap also bounds the increment: 1000 ms available plus a 1000 ms increment gives 33 + 750
    // = 783, cut to 500.
    return std::min(share, available / LARGEST_SHARE_DIVISOR);
}

bool clockIsSpent(const GoLimits& limits, Colour side) {
    return limits.hasClock(side) && limits.time[side] <= limits.moveOverhead;
}

std::uint32_t searchTimeLimit(const GoLimits& limits, Colour side) {
    if (limits.infinite) return NO_TIME_LIMIT;
    // Negative means no budget yet; 0 is a real one.
    std::int64_t budget = -1;
    if (limits.moveTime >= 0) budget = limits.moveTime;
    if (limits.hasClock(side)) {
        const std::int64_t fromClock = clockBudgetMs(limits, side);
        budget = budget < 0 ? fromClock : std::min(budget, fromClock);
    }
    return budget < 0 ? NO_TIME_LIMIT : toCentiseconds(budget);
}

UciScore toUciScore(int score) {
    // Plies round up to moves: MATE_SCORE - 3 gives (3 + 1) / 2 = 2.
    if (score > MATE_THRESHOLD) return {true, (MATE_SCORE - score + 1) / 2};
    if (score < -MATE_THRESHOLD) return {true, -((MATE_SCORE + score + 1) / 2)};
    return {false, score};
}
