// The evaluation's account of itself. Every term reports, as it is computed,
// what it gives each colour: an amount from that colour's own view (good for
// it when positive). White's parts less black's parts is the score from
// white's side, so the rows of the account add up to the evaluation.
//
// The evaluation is written once, for a trace sink given as a template
// parameter: the search's sink (NoTrace) does nothing and compiles away, so
// the search pays nothing; EvalTrace keeps the parts for a person to read.
#pragma once

#include <array>
#include <cstdint>

#include "board/types.h"

namespace eval {

// The rows of the account, in the evaluator's order: the material balance,
// the pawn structure and development, the piece terms, the limit of the
// positional part, then the rules of king and pawn against king.
enum class Term : std::uint8_t {
    material,         // the pieces' values
    imbalance,        // knights gain and rooks lose with many pawns beside them
    tradeBonus,       // the side ahead likes to trade pieces
    pieceSquare,      // every piece's square table
    doubledPawns,     // two or more pawns of a side on one file
    isolatedPawns,    // no pawn of its side on the files beside it
    passedPawns,      // no enemy pawn in front of it or on the files beside
    bishopPair,       // both bishops still on the board
    castling,         // castled, or the right to castle lost
    development,      // minor pieces and centre pawns out, by the lead in them
    earlyMoves,       // queen out early, wing pawns pushed, centre pawns blocked
    pawnStorm,        // pawns marching on a sheltered enemy king
    knights,          // closeness to the enemy king
    bishops,          // closeness to the enemy king, mobility
    rooks,            // open files, closeness to the enemy king, mobility
    queens,           // open files, closeness to the enemy king
    king,             // shelter in the middlegame, centralisation in the endgame
    positionalLimit,  // what the limit of the positional part takes off
    kingPawnRule,     // king and pawn against king: the verdict's change to the material
    kingPawnRace,     // king and pawn against king: the kings' race to the pawn's path
    fiftyMovePull,    // a large ending score pulled toward zero by the fifty-move counter
    count
};

inline constexpr int TERM_COUNT = static_cast<int>(Term::count);

// The name a table shows for each term.
const char* termName(Term term);

// The sink of the search: it keeps nothing.
struct NoTrace {
    static constexpr bool enabled = false;
    void add(Term, Colour, int) {}
    void lazyExit() {}
    void kingPawnEnding() {}
};

// The sink of a person asking: every term's part for each colour, and which
// way the evaluation went (the lazy exit, or king and pawn against king).
class EvalTrace {
public:
    static constexpr bool enabled = true;
    void add(Term term, Colour c, int amount) { parts_[static_cast<int>(term)][c] += amount; }
    void lazyExit() { lazyExitTaken_ = true; }
    void kingPawnEnding() { kingPawnEnding_ = true; }

    int part(Term term, Colour c) const { return parts_[static_cast<int>(term)][c]; }
    // White's part less black's: the term's share of the score from white's side.
    int difference(Term term) const { return part(term, WHITE) - part(term, BLACK); }
    // Every term's difference: the evaluation from white's side.
    int whiteScore() const;
    // The positional part was skipped: the material lay far outside the window.
    bool lazyExitTaken() const { return lazyExitTaken_; }
    // King and pawn against king went to its own rules.
    bool isKingPawnEnding() const { return kingPawnEnding_; }
    // Whether the term belongs to the way the evaluation went: a row to show.
    bool applies(Term term) const;

private:
    std::array<std::array<int, 2>, TERM_COUNT> parts_{};
    bool lazyExitTaken_ = false;
    bool kingPawnEnding_ = false;
};

// A part that belongs to whichever side it favours: `amount` from c's view
// goes to c when positive, to c's opponent (negated) when negative.
template <typename Sink>
void addToFavoured(Sink& sink, Term term, Colour c, int amount) {
    if (amount >= 0)
        sink.add(term, c, amount);
    else
        sink.add(term, opponentOf(c), -amount);
}

}  // namespace eval
