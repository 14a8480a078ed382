// The search's signature: a fixed-depth search of a dozen fixed positions,
// each with a fresh table, history and killers, a 16 MB table and a fixed
// random seed, so the total node count is a signature of the search: a
// change that moves it changes what the engine searches. The search_bench
// program and `kestrove bench` both run it, so their counts agree.
#pragma once

#include <cstdint>

#include "board/game.h"

inline constexpr int SIGNATURE_DEPTH = 7;

struct SignatureTotals {
    std::uint64_t nodes = 0;
    double seconds = 0;      // processor time, since the machine may be shared
    double wallSeconds = 0;  // elapsed time, the measure of several threads
};

// Told of each position as it is searched, in the fixed order.
class SignatureObserver {
public:
    virtual ~SignatureObserver() = default;
    // `game` stands in the position searched; `text` is its placement and
    // side to move; `seconds` is processor time, `wallSeconds` elapsed time.
    virtual void positionSearched(const char* text, const Game& game, std::uint64_t nodes, double seconds,
                                  double wallSeconds) = 0;
};

// Searches every position to `depth`, ranking `lines` root moves exactly at
// each iteration (1, the signature, as in play; more as UCI's MultiPV does),
// with `threads` search threads sharing the table (1, the signature, is the
// plain search; the nodes of several are counted over all of them and vary
// from run to run); false (and `failedPosition` set) when a position cannot
// be set up.
bool runSearchSignature(int depth, int lines, SignatureObserver& observer, SignatureTotals& totals,
                        const char*& failedPosition, int threads = 1);
