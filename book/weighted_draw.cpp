/*
 * Turns a source of 15-bit draws into one evenly spread number below a total.
 */
#include "book/weighted_draw.h"

namespace {

constexpr int RANDOM_BITS = 15;
constexpr std::uint64_t RANDOM_SPAN = 1u << RANDOM_BITS;
constexpr int RANDOM_MASK = 0x7FFF;

}  // namespace

std::uint32_t drawBelow(std::uint32_t total, int (*draw)()) {
    int draws = 1;
    std::uint64_t span = RANDOM_SPAN;
    while (span < total) {
        span *= RANDOM_SPAN;
        ++draws;
    }
    // With total 3, span 32768 gives limit 32766, so 32766 and 32767 are drawn again.
    const std::uint64_t limit = span - span % total;
    for (;;) {
        std::uint64_t value = 0;
        for (int i = 0; i < draws; ++i) value = value * RANDOM_SPAN + static_cast<std::uint64_t>(draw() & RANDOM_MASK);
        if (value < limit) return static_cast<std::uint32_t>(value % total);
    }
}
