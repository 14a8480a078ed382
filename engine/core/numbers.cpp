#include "engine/core/numbers.h"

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
        if (value > (largest - digit) / 10) {
            value = largest;  // saturate; further digits change nothing
            continue;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool readWholeNumber(const char* text, std::int64_t& value) {
    const char* digits = text[0] == '+' ? text + 1 : text;
    if (*digits == '\0') return false;
    for (const char* p = digits; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    value = readNumber(digits);
    return true;
}
