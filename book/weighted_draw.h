// Drawing at random from the engine's 15-bit generator: the book's weighted
// choices share it, text book and Polyglot book alike.
#pragma once

#include <cstdint>

// A number below `total` (at least 1), every value equally likely: as many
// 15-bit draws as the total needs, and a draw past the last whole multiple
// of the total is drawn again, so that large weights are not cut off and
// small ones not favoured.
std::uint32_t drawBelow(std::uint32_t total, int (*draw)());
