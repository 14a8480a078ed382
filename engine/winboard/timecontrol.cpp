/*
 * Stores the three settings of a level command and derives from them how long the engine may think
 * about one move. For each move the caller chains the functions: the time allotted up to this ply,
 * less the time already used, gives the remainder, which is then shared over the moves still to
 * go. Settings are in seconds and results in centiseconds. Ply counts cover both sides, so they
 * are halved, or compared with doubled move counts, to get the engine's own moves.
 */
#include "engine/winboard/timecontrol.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "engine/core/lineio.h"
#include "engine/core/numbers.h"
#include "engine/winboard/output.h"

namespace {

constexpr std::uint64_t CENTISECONDS_PER_SECOND = 100;
constexpr std::uint64_t SECONDS_PER_MINUTE = 60;
// Without moves per control the engine plans as if 40 moves (80 plies)
// were to come.
constexpr int PLANNING_HORIZON_PLIES = 80;
constexpr std::uint16_t LAST_MOVES_WITH_INCREMENT = 2;
constexpr std::uint16_t LAST_MOVES_SUDDEN_DEATH = 10;

// The base argument: minutes, or minutes:seconds. Writes the error itself.
bool applyBaseTime(TimeControl& control, const char* base) {
    const char* colon = std::strchr(base, ':');
    const std::int64_t minutes = readNumber(base);
    const std::int64_t seconds = colon != nullptr ? readNumber(colon + 1) : 0;
    if (minutes < 0 || seconds < 0) {
        // The error quotes the text before the colon.
        std::array<char, TEXT_LINE_SIZE> minutesText{};
        // The copy is cut to leave at least one byte of the zeroed array untouched, which ends the
        // text.
        const std::size_t length = colon != nullptr ? static_cast<std::size_t>(colon - base) : std::strlen(base);
        std::memcpy(minutesText.data(), base, std::min(length, minutesText.size() - 1));
        sendError("Negative time not allowed in 'level' command", minutesText.data());
        return false;
    }
    // Unsigned arithmetic wraps, and the 16-bit cut of the wrapped sum is
    // the cut of the true sum.
    const std::uint64_t total =
        static_cast<std::uint64_t>(minutes) * SECONDS_PER_MINUTE + static_cast<std::uint64_t>(seconds);
    // The argument 5:30 gives 5 * 60 + 30 = 330; 1100 minutes give 66000, stored as 66000 - 65536
    // = 464.
    control.baseTime = static_cast<std::uint16_t>(total);
    return true;
}

}  // namespace

bool applyLevel(TimeControl& control, const char* moves, const char* base, const char* increment) {
    const std::int64_t moveCount = readNumber(moves);
    if (moveCount < 0) {
        sendError("Negative number of moves not allowed in 'level' command", moves);
        return false;
    }
    control.nMovesPerTimeControl = cutTo16Bits(moveCount);
    if (!applyBaseTime(control, base)) return false;
    const std::int64_t seconds = readNumber(increment);
    if (seconds < 0) {
        sendError("Negative time increment not allowed in 'level' command", increment);
        return false;
    }
    control.increment = cutTo16Bits(seconds);
    return true;
}

std::uint64_t allottedTime(const TimeControl& control, int plyCount) {
    const std::uint64_t base = control.baseTime * CENTISECONDS_PER_SECOND;
    const auto plies = static_cast<std::uint64_t>(plyCount);
    if (control.nMovesPerTimeControl > 0) {
        // Every completed control brings another base time.
        const std::uint64_t pliesPerControl = 2 * static_cast<std::uint64_t>(control.nMovesPerTimeControl);
        // The division comes first, so only completed controls count: with 40 moves in 300
        // seconds, ply 85 gives 30000 + 1 * 30000 = 60000.
        return base + plies / pliesPerControl * base;
    }
    // With base 300 and increment 5, ply 21 counts ten moves: 30000 + 10 * 500 = 35000.
    if (control.increment > 0) return base + plies / 2 * control.increment * CENTISECONDS_PER_SECOND;
    if (plyCount < PLANNING_HORIZON_PLIES) return base * 8 / 10;
    return base;
}

std::uint32_t remainingTime(std::uint64_t allotted, std::uint32_t used) {
    // Tested before the unsigned subtraction, which would otherwise wrap to a huge remainder.
    if (used >= allotted) return 0;
    const std::uint64_t left = allotted - used;
    constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(left < largest ? left : largest);
}

std::uint16_t countMovesToGo(const TimeControl& control, int plyCount) {
    const auto plies = static_cast<std::uint64_t>(plyCount);
    if (control.nMovesPerTimeControl > 0) {
        const std::uint64_t pliesPerControl = 2 * static_cast<std::uint64_t>(control.nMovesPerTimeControl);
        const std::uint64_t played = plies % pliesPerControl;
        // Rounding up keeps the last move of a control at 1: with 40 moves, ply 79 gives (80 - 79
        // + 1) / 2 = 1, and ply 80 starts again at 40.
        return static_cast<std::uint16_t>((pliesPerControl - played + 1) / 2);
    }
    if (plyCount < PLANNING_HORIZON_PLIES)
        return static_cast<std::uint16_t>((PLANNING_HORIZON_PLIES - plyCount + 1) / 2);
    return control.increment > 0 ? LAST_MOVES_WITH_INCREMENT : LAST_MOVES_SUDDEN_DEATH;
}

std::uint32_t budgetFromRemaining(const TimeControl& control, std::uint32_t remaining, std::uint16_t movesToGo) {
    if (remaining == 0) return MIN_BUDGET_CENTISECONDS;
    // The reserve: the base time's seconds doubled, taken as centiseconds.
    const std::uint32_t reserve = 2u * control.baseTime;
    // A remainder below the reserve is shared out whole. With base 300, 24000 left and 40 moves to
    // go, the budget is (24000 - 600) / 40 = 585.
    if (remaining >= reserve) remaining -= reserve;
    if (remaining == 0) return MIN_BUDGET_CENTISECONDS;
    return remaining / movesToGo;
}
