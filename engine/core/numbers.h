// The engine's two ways of reading a number.
//
// Commands and the configuration's sizes are read leniently: leading blanks,
// an optional sign, digits; the first other character ends the number and
// no digits give 0 (readNumber). UCI's option values and `go` limits, and
// the configuration's rating, are read strictly: a whole number of 0 or more
// written as digits alone, after at most a '+', or nothing at all
// (readWholeNumber), so that "1500x" or "-3" is refused rather than read as
// something the user did not write.
//
// Both saturate instead of overflowing, so a number of any length is safe;
// callers then cut it or check it against their field's range.
#pragma once

#include <cstdint>

std::int64_t readNumber(const char* text);

// False, with `value` unchanged, when `text` is not a whole number of 0 or more.
bool readWholeNumber(const char* text, std::int64_t& value);

// The value cut to 16 bits, as the protocol's 16-bit fields keep it.
inline std::uint16_t cutTo16Bits(std::int64_t value) { return static_cast<std::uint16_t>(value); }
