#include "eval/evaluator.h"

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>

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
    eval::NoTrace none;
    return evaluate(ply, alpha, beta, none);
}

template <typename Sink>
std::int16_t Evaluator::evaluate(PlyRecord& ply, int alpha, int beta, Sink& sink) {
    bindPosition(ply);
    // King and pawn against king has its own rules (neither king needs
    // shelter there: that takes two pawns of its own side).
    Colour strong = WHITE;
    Colour weak = BLACK;
    if (eval::isKingPawnVsKing(*board_, strong, weak)) {
        return eval::evaluateKingPawnVsKing(ply, *board_, alpha, beta, strong, weak, sink);
    }
    const int material = eval::materialBalance(*ply_, *board_, side_, sink);
    // Lazy exit: the positional part cannot bring the score back into the
    // window, so it is not computed.
    if (material <= alpha - eval::LAZY_MARGIN || material >= beta + eval::LAZY_MARGIN) {
        sink.lazyExit();
        return static_cast<std::int16_t>(material);
    }
    // The king records serve only the positional part: most calls end above.
    bindKings();
    const int unlimited = positionalScore(sink);
    int positional = unlimited;
    if (positional > eval::POSITIONAL_LIMIT) positional = eval::POSITIONAL_LIMIT;
    if (positional < -eval::POSITIONAL_LIMIT) positional = -eval::POSITIONAL_LIMIT;
    // What the limit cuts off is taken from the side it favoured.
    if (positional < unlimited) sink.add(eval::Term::positionalLimit, WHITE, positional - unlimited);
    if (positional > unlimited) sink.add(eval::Term::positionalLimit, BLACK, unlimited - positional);
    return static_cast<std::int16_t>(side_ == WHITE ? material + positional : material - positional);
}

template std::int16_t Evaluator::evaluate(PlyRecord&, int, int, eval::EvalTrace&);

std::int16_t Evaluator::materialBalance() const { return eval::materialBalance(*ply_, *board_, side_); }

// The structure and every piece term in one body: the terms are inlined.
template <typename Sink>
[[gnu::flatten]] std::int16_t Evaluator::positionalScore(Sink& sink) {
    structure_.analyse(*ply_, *board_, kings_);
    const int structure = structure_.structureScore(sink);
    return static_cast<std::int16_t>(structure + pieceTermSum(WHITE, sink) - pieceTermSum(BLACK, sink));
}

// The pawns' terms come summed from the pawn analysis; the debug build
// checks the sum against the pawns' own terms. The slots before the pawns'
// hold pieces of their slot's type; the pawns' slots are searched only for
// pieces beyond those (promoted ones).
template <typename Sink>
int Evaluator::pieceTermSum(Colour c, Sink& sink) const {
    const PieceList& list = board_->pieceLists[c];
    int sum = terms_.pawnTermSum(c, sink);
    int left = list.total - list.counts[PAWN];
    // Each of those slots is visited with its type known at compile time.
    [&]<std::size_t... slot>(std::index_sequence<slot...>) {
        const auto visit = [&]<std::size_t index>(std::integral_constant<std::size_t, index>) {
            const Square s = list.slots[index];
            if (s == 0) return;
            --left;
            sum += terms_.termOf<SLOT_TYPES[index]>(c, s, sink);
        };
        (visit(std::integral_constant<std::size_t, slot>{}), ...);
    }
    (std::make_index_sequence<FIRST_PAWN_SLOT>{});
    for (int slot = FIRST_PAWN_SLOT; left > 0 && slot < PIECE_SLOTS; ++slot) {
        const Square s = list.slots[slot];
        if (s == 0 || board_->squares[s].pieceType == PAWN) continue;
        --left;
        sum += terms_.pieceTerm(c, s, sink);
    }
    assert(terms_.pawnTermSum(c) == pawnTermsOneByOne(c));
    return sum;
}

template std::int16_t Evaluator::positionalScore(eval::NoTrace&);

int Evaluator::pawnTermsOneByOne(Colour c) const {
    int sum = 0;
    for (const Square s : board_->pieceLists[c].slots) {
        if (s != 0 && board_->squares[s].pieceType == PAWN) sum += terms_.pawnTerm(c, s);
    }
    return sum;
}
