#include "eval/evaluator.h"

#include <cassert>

#include "eval/king_pawn.h"
#include "eval/material.h"
#include "eval/tables.h"

void Evaluator::bind(PlyRecord& ply) {
    bindPosition(ply);
    bindKings();
}

void Evaluator::bindPosition(PlyRecord& ply) {
    ply_ = &ply;
    board_ = ply.boardRef;
    side_ = ply.sideToMove;
    opponent_ = ply.opponent;
}

void Evaluator::bindKings() {
    kings_[WHITE] = eval::makeKingRecord(*board_, WHITE);
    kings_[BLACK] = eval::makeKingRecord(*board_, BLACK);
    terms_.bind(*board_, kings_, structure_);
}

std::int16_t Evaluator::evaluate(PlyRecord& ply, int alpha, int beta) {
    bindPosition(ply);
    // King and pawn against king has its own rules (neither king needs
    // shelter there: that takes two pawns of its own side).
    Colour strong = WHITE;
    Colour weak = BLACK;
    if (eval::isKingPawnVsKing(*board_, strong, weak)) {
        return eval::evaluateKingPawnVsKing(ply, *board_, alpha, beta, strong, weak);
    }
    const int material = materialBalance();
    // Lazy exit: the positional part cannot bring the score back into the
    // window, so it is not computed.
    if (material <= alpha - eval::LAZY_MARGIN || material >= beta + eval::LAZY_MARGIN) {
        return static_cast<std::int16_t>(material);
    }
    // The king records serve only the positional part: most calls end above.
    bindKings();
    int positional = positionalScore();
    if (positional > eval::POSITIONAL_LIMIT) positional = eval::POSITIONAL_LIMIT;
    if (positional < -eval::POSITIONAL_LIMIT) positional = -eval::POSITIONAL_LIMIT;
    return static_cast<std::int16_t>(side_ == WHITE ? material + positional : material - positional);
}

std::int16_t Evaluator::materialBalance() const { return eval::materialBalance(*ply_, *board_, side_); }

// The structure and every piece term in one body: the terms are inlined.
[[gnu::flatten]] std::int16_t Evaluator::positionalScore() {
    structure_.analyse(*ply_, *board_, kings_);
    const int structure = structure_.structureScore();
    return static_cast<std::int16_t>(structure + pieceTermSum(WHITE) - pieceTermSum(BLACK));
}

// The pawns' terms come summed from the pawn analysis; the debug build
// checks the sum against the pawns' own terms. The slots before the pawns'
// hold pieces of their slot's type; the pawns' slots are searched only for
// pieces beyond those (promoted ones).
int Evaluator::pieceTermSum(Colour c) const {
    const PieceList& list = board_->pieceLists[c];
    int sum = terms_.pawnTermSum(c);
    int left = list.total - list.counts[PAWN];
    for (int slot = 0; slot < FIRST_PAWN_SLOT; ++slot) {
        const Square s = list.slots[slot];
        if (s == 0) continue;
        --left;
        sum += terms_.termOf(SLOT_TYPES[slot], c, s);
    }
    for (int slot = FIRST_PAWN_SLOT; left > 0 && slot < PIECE_SLOTS; ++slot) {
        const Square s = list.slots[slot];
        if (s == 0 || board_->squares[s].pieceType == PAWN) continue;
        --left;
        sum += terms_.pieceTerm(c, s);
    }
    assert(terms_.pawnTermSum(c) == pawnTermsOneByOne(c));
    return sum;
}

int Evaluator::pawnTermsOneByOne(Colour c) const {
    int sum = 0;
    for (const Square s : board_->pieceLists[c].slots) {
        if (s != 0 && board_->squares[s].pieceType == PAWN) sum += terms_.pawnTerm(c, s);
    }
    return sum;
}
