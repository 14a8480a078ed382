// The static evaluation: what Kestrove believes about a position, in
// centipawns from the view of the side to move. The score is the material
// balance plus a positional part limited to +-150 (pawn structure and
// development, then the terms of the single pieces). When the material alone
// lies far outside the search window the positional part is skipped, and
// king and pawn against king goes to its own rules.
//
// The search owns one Evaluator and calls it at most nodes of the quiescence
// search, so nothing here allocates and the context of a call lives in the
// object: it is rebuilt by every call before any term reads it.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "eval/king_record.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"
#include "eval/trace.h"

class Evaluator {
public:
    // The score of the ply's position for its side to move; alpha and beta
    // are the caller's window (-10000..10000 when no exit is wanted).
    std::int16_t evaluate(PlyRecord& ply, int alpha, int beta);
    // The same evaluation, every term told to the sink as it is computed
    // (eval/trace.h): the search's evaluate is this with a sink that keeps
    // nothing.
    template <typename Sink>
    std::int16_t evaluate(PlyRecord& ply, int alpha, int beta, Sink& sink);

    // The steps of evaluate, open for tests and diagnostics. bind() builds
    // the king records; the other calls read the position bound last.
    void bind(PlyRecord& ply);
    // Material with imbalance and trade bonus, side to move's view.
    std::int16_t materialBalance() const;
    // Structure plus all piece terms, white's view, before the limit.
    std::int16_t positionalScore() {
        eval::NoTrace none;
        return positionalScore(none);
    }
    // The structure and every piece term in one body: the terms are inlined.
    template <typename Sink>
    [[gnu::flatten]] std::int16_t positionalScore(Sink& sink);

    const eval::KingRecord& kingRecord(Colour c) const { return kings_[c]; }
    const eval::PawnStructure& structure() const { return structure_; }
    const eval::PieceTerms& pieceTerms() const { return terms_; }

private:
    // bind() in two steps: the position, then the king records.
    void bindPosition(PlyRecord& ply);
    void bindKings();
    // Sum of the piece terms of colour c, over its occupied list slots.
    template <typename Sink>
    int pieceTermSum(Colour c, Sink& sink) const;
    // The pawns' terms of colour c, pawn by pawn (the debug check of the sum).
    int pawnTermsOneByOne(Colour c) const;

    PlyRecord* ply_ = nullptr;
    Board* board_ = nullptr;
    Colour side_ = WHITE;
    Colour opponent_ = BLACK;
    std::array<eval::KingRecord, 2> kings_{};
    eval::PawnStructure structure_;
    eval::PieceTerms terms_;
};
