// The probes' searches (probe.cpp, root.cpp): WDL and DTZ answers for a
// game's position, working on the game's own records.
#pragma once

#include "board/game.h"
#include "movegen/generator.h"
#include "syzygy/tables.h"

namespace syzygy {

enum class ProbeState : std::uint8_t {
    Ok,
    Failed,
    // The best move zeroes the counter (a winning capture or pawn move, or
    // every move is a capture): the DTZ table holds no value to trust here.
    ZeroingBestMove,
    // The DTZ table holds the other side to move.
    OtherSideToMove,
};

// Whole-number WDL, -2 loss ... 2 win, for arithmetic.
inline constexpr int WDL_LOSS = -2;
inline constexpr int WDL_BLESSED_LOSS = -1;
inline constexpr int WDL_DRAW = 0;
inline constexpr int WDL_CURSED_WIN = 1;
inline constexpr int WDL_WIN = 2;

class TableProbe {
public:
    TableProbe(const SyzygyTables& tables, Game& game) : tables_(tables), game_(game) {}

    // The WDL of the position, searching the captures (and, with
    // `zeroingMoves`, the pawn moves) since the tables may store any value
    // where such a move wins.
    int searchWdl(bool zeroingMoves, ProbeState& state);
    // The DTZ of the position (see tables.h).
    int dtz(ProbeState& state);
    // The DTZ just before a zeroing move into a position of this WDL (from
    // the mover's side): 1 for a win, 101 for a cursed win.
    static int dtzBeforeZeroing(int wdl);

    bool sideToMoveInCheck();
    bool hasLegalMove();
    bool hasRoom() const { return game_.hasRoomForPlies(2) && game_.hasRoomForMoveList(); }
    Game& game() { return game_; }

private:
    int tableWdl(ProbeState& state);
    int tableDtz(int wdl, ProbeState& state);

    const SyzygyTables& tables_;
    Game& game_;
    MoveGenerator generator_;
};

}  // namespace syzygy
