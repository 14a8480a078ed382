// The program's one pseudo-random generator: the position keys, the book's
// choices and the strength levels' choices all draw from it. It is the
// additive generator of the GNU C library's rand() (31 words, taps 3 and
// 31), written out so that every system draws the same numbers from the
// same seed: the same keys, so the same search tree and node counts, on
// Windows as on Linux, where the C library's rand() differs.
#pragma once

#include <cstdint>

// Starts the sequence that `seed` names (0 names the same one as 1).
void seedRandom(std::uint32_t seed);

// The next draw, 0 to 2^31 - 1: the number glibc's rand() gives after
// srand(seed).
std::uint32_t drawRandom31();
