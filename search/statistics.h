// Search statistics: counters from the start of a search to its end. The
// front ends show them (WinBoard's statistics lines after each pass).
#pragma once

#include <cstdint>

// Nodes between two nodesCounted reports to the search's listener.
inline constexpr std::uint64_t NODE_REPORT_INTERVAL = std::uint64_t{1} << 21;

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
    std::uint64_t tbHits = 0;    // nodes scored by the tablebases
    std::uint8_t depth = 0;      // iteration depth
    std::uint16_t selDepth = 0;  // the deepest ply entered, quiescence included

    void clear() { *this = SearchStatistics{}; }

    // One node more; true when a report to the listener is due.
    bool countNode() { return (++nodes & (NODE_REPORT_INTERVAL - 1)) == 0; }
};

// nodes * 100 / centiseconds, 0 when no time has passed.
inline std::uint64_t nodesPerSecond(std::uint64_t nodes, std::uint32_t elapsed) {
    return elapsed == 0 ? 0 : nodes * 100 / elapsed;
}
