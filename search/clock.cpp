#include "search/clock.h"

#include <chrono>

std::uint32_t Clock::steadyCentiseconds() {
    using namespace std::chrono;
    const auto centiseconds = duration_cast<duration<std::int64_t, std::centi>>(steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(centiseconds.count());
}
