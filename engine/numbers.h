// Lenient reading of the numbers in commands and in the configuration file:
// leading blanks, an optional sign, digits; the first other character ends
// the number and no digits give 0. Reading saturates instead of overflowing,
// so a number of any length is safe; callers then cut it to their field.
#pragma once

#include <cstdint>

std::int64_t readNumber(const char* text);

// The value cut to 16 bits, as the protocol's 16-bit fields keep it.
inline std::uint16_t cutTo16Bits(std::int64_t value) { return static_cast<std::uint16_t>(value); }
