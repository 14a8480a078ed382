/*
 * Reads decimal text into a signed 64-bit value in one pass, clamping at the limits.
 */
#include "engine/numbers.h"

#include <cctype>
#include <limits>

std::int64_t readNumber(const char* text) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        // Tested before multiplying, so nothing overflows: after 922337203685477580 a 7 still
        // fits, an 8 saturates.
        if (value > (largest - digit) / 10) {
            value = largest;  // saturate; further digits change nothing
            continue;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}
