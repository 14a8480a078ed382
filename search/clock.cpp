#include "search/clock.h"

#include <chrono>

std::uint32_t Clock::now() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(ms / 1000 * 100 + ms % 1000 / 10);
}
