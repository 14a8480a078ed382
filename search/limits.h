// What one search may spend and what it looks for, in one record: the front
// ends fill it from their protocol (WinBoard's time control and `sd`, UCI's
// `go`), the strength level narrows it, and the search obeys it.
#pragma once

#include <array>
#include <cstdint>

#include "board/move.h"
#include "board/types.h"

// The deepest iteration any front end, level or benchmark asks for.
inline constexpr int MAX_SEARCH_DEPTH = 64;
// A time or node limit that never ends a search.
inline constexpr std::uint32_t NO_TIME_LIMIT = 0xFFFFFFFFu;
inline constexpr std::uint64_t NO_NODE_LIMIT = ~std::uint64_t{0};
// The most lines the root search ranks at once.
inline constexpr int MAX_SEARCH_LINES = 64;
// The most search threads, the main one included.
inline constexpr int MAX_SEARCH_THREADS = 256;

struct SearchLimits {
    std::uint16_t depth = MAX_SEARCH_DEPTH;  // the last iteration
    std::uint64_t nodes = NO_NODE_LIMIT;     // over every thread, checked every few thousand nodes
    // Times in centiseconds of the engine's clock. The search counts from
    // startTime; it starts no new iteration after softTime and stops at
    // hardTime. A ponder search keeps hardTime as the budget it gets at its
    // ponderhit, counted from then.
    std::uint32_t startTime = 0;
    std::uint32_t softTime = NO_TIME_LIMIT;
    std::uint32_t hardTime = NO_TIME_LIMIT;
    int mate = 0;   // a mate in this many moves or fewer ends the search; 0 for none
    int lines = 1;  // root moves ranked with exact scores, best first (1..MAX_SEARCH_LINES)
    // The root moves to search (identity bytes); none for every move.
    std::array<Move, MAX_MOVES_PER_POSITION> rootMoves{};
    int rootMoveCount = 0;
    bool infinite = false;             // no time limit: the search runs until it is stopped (or its depth)
    bool ponder = false;               // no time limit until ponderhit
    int threads = MAX_SEARCH_THREADS;  // the most threads the search may use
    // A root the tablebases know is played from them, without a search.
    bool rootFromTablebases = true;

    // The time after which the search stops, as things stand.
    std::uint32_t timeLimit() const { return infinite || ponder ? NO_TIME_LIMIT : hardTime; }
};
