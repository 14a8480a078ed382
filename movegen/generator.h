// The pseudo-legal move generator. Full mode yields every move, capture mode
// captures, en-passant captures and queen promotions; a side in check gets
// evasions instead. Moves are appended in a fixed order (en passant, then the
// piece list slot by slot), which the search relies on to break ties.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "board/move.h"

// Which moves a ply's list holds: every move, for full-width nodes, or the
// captures, en-passant captures and queen promotions that the quiescence
// search tries. A side in check gets its evasions either way.
enum class MoveSelection : std::uint8_t { AllMoves, Captures };

class MoveGenerator {
public:
    // Fills the list of `ply` (resetting it first). `checker` is the square of
    // a piece giving check (from setCheckFlags), 0 when not in check.
    void generateMoves(PlyRecord& ply, MoveSelection selection, Square checker, bool& hasMoves);
    void generateMoves(PlyRecord& ply, MoveSelection selection, Square checker) {
        bool ignored = false;
        generateMoves(ply, selection, checker, ignored);
    }
    // Every move of `ply`, its check worked out first (setCheckFlags): the
    // entry for callers outside the search, which has the checker at hand.
    void generateAllMoves(PlyRecord& ply);
};
