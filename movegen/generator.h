// The pseudo-legal move generator. Full mode yields every move, capture mode
// captures, en-passant captures and queen promotions; a side in check gets
// evasions instead. Moves are appended in a fixed order (en passant, then the
// piece list slot by slot), which the search relies on to break ties.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "board/move.h"
#include "movegen/move_selection.h"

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

private:
    void addMove(int from, int to, int epPawnSquare = 0, PieceType promotion = NO_PIECE);
    void addPromotions(int from, int to);

    void generateEnPassant(int e);
    void generatePawnMoves(int f);
    void generateKnightMoves(int f);
    void generateSliderMoves(int f, const std::int8_t (&directions)[4]);
    void generateKingMoves(int f);
    void generateCastling(int king, std::uint8_t rights);

    void generateEvasions(int checker);
    void generateMovesTo(int target);
    void generateInterpositions(int checker, int king);

    PlyRecord* ply_ = nullptr;
    Board* board_ = nullptr;
    Move* end_ = nullptr;  // next free slot of the list being filled
    Move* stackEnd_ = nullptr;
    Colour side_ = WHITE;
    Colour opponent_ = BLACK;
    bool fullSearch_ = true;
};
