// Test-only helper: the limits of a search to a depth, with a time limit
// counted from a start on the searcher's clock.
#pragma once

#include <cstdint>

#include "search/limits.h"

inline SearchLimits limitsOf(int depth, std::uint32_t startTime = 0, std::uint32_t hardTime = NO_TIME_LIMIT) {
    SearchLimits limits;
    limits.depth = static_cast<std::uint16_t>(depth);
    limits.startTime = startTime;
    limits.hardTime = hardTime;
    return limits;
}
