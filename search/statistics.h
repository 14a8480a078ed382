// Search statistics and the thinking output. The counters run from the start
// of a search to its end; `post` switches the thinking output on, `quiet`
// suppresses the console's progress line (xboard mode).
#pragma once

#include <cstdint>

struct SearchStatistics {
    std::uint64_t nodes = 0;     // nodes entered, the root preparation included
    std::uint64_t full = 0;      // full-width nodes
    std::uint64_t qNorm = 0;     // quiescence nodes not in check
    std::uint64_t qChk = 0;      // in-check nodes at or beyond the depth limit
    std::uint64_t cut = 0;       // beta cutoffs of every kind
    std::uint64_t hashCut = 0;   // cutoffs by the hash-move trial (counted in cut too)
    std::uint64_t ill = 0;       // illegal positions entered
    std::uint64_t draw = 0;      // nodes scored as draws
    std::uint64_t mate = 0;      // nodes scored as checkmate
    std::uint64_t hashHits = 0;  // probes that ended a node
    std::uint64_t hashColl = 0;  // key matches whose move was not playable
    std::uint8_t depth = 0;      // iteration depth, as printed
    std::uint16_t selDepth = 0;  // the deepest ply entered, quiescence included
    bool post = false;
    bool quiet = false;

    // Zeroes the counters and the depth; post and quiet keep their values.
    void clear();

    // One node more; prints the progress line every 2^21 nodes when post is on
    // and quiet is off. `elapsed` is read only then.
    template <typename ElapsedFn>
    void countNode(ElapsedFn elapsed) {
        ++nodes;
        if ((nodes & PROGRESS_MASK) == 0 && post && !quiet) printProgressLine(elapsed());
    }

    // "%2d%c %4d %6ld %16lld %s": depth, mark, score, centiseconds, nodes, line.
    void printThinkingLine(int depth, char mark, int score, std::uint32_t elapsed, const char* pv) const;
    // The two info lines after each root search pass; table use in
    // thousandths of a percent.
    void printStatisticsLines(std::uint32_t elapsed, std::uint64_t hashUseMilliPercent) const;
    void printProgressLine(std::uint32_t elapsed) const;

    static constexpr std::uint64_t PROGRESS_MASK = (1u << 21) - 1;
};

// nodes * 100 / centiseconds, 0 when no time has passed.
std::uint64_t nodesPerSecond(std::uint64_t nodes, std::uint32_t elapsed);
