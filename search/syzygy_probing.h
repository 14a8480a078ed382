// How the search uses the Syzygy tables (syzygy/tables.h): the tables, and
// the settings users know from other engines. At the root the DTZ tables
// keep the search to the moves that keep the best result (threads.h); below
// it every thread asks the WDL tables where a capture or a pawn move has
// just zeroed the fifty-move counter, which is where the tables' results are
// exact and where the search most needs them.
#pragma once

#include <algorithm>

#include "syzygy/tables.h"

// The depth left below a node (its plies to the horizon) from which the tree
// asks the tables; a smaller figure probes more nodes, a larger spares the
// disk on slow media.
inline constexpr int DEFAULT_SYZYGY_PROBE_DEPTH = 1;
inline constexpr int MIN_SYZYGY_PROBE_DEPTH = 1;
inline constexpr int MAX_SYZYGY_PROBE_DEPTH = 100;
// The most pieces, kings included, of a position the tables are asked about;
// 0 turns the tables off without unloading them.
inline constexpr int DEFAULT_SYZYGY_PROBE_LIMIT = 7;
inline constexpr int MIN_SYZYGY_PROBE_LIMIT = 0;
inline constexpr int MAX_SYZYGY_PROBE_LIMIT = 7;

struct SyzygyProbing {
    const SyzygyTables* tables = nullptr;  // null for none
    int probeDepth = DEFAULT_SYZYGY_PROBE_DEPTH;
    int probeLimit = DEFAULT_SYZYGY_PROBE_LIMIT;
    // With the rule, a win the fifty-move rule turns into a draw (a cursed
    // win) is scored as the draw it is; without it, as a win.
    bool fiftyMoveRule = true;

    // The most pieces of a position the tables answer for: 0 for none.
    int pieceLimit() const { return tables == nullptr ? 0 : std::min(probeLimit, tables->maxPieces()); }
};
