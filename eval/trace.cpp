/*
 * Sums the parts an EvalTrace has gathered into white's score, and picks from its two flags the
 * rows worth showing.
 */
#include "eval/trace.h"

namespace eval {

namespace {

// Indexed by Term's value, so the order must follow the enum; a name missing at the end would
// leave a null pointer.
constexpr const char* TERM_NAMES[TERM_COUNT] = {
    "material",       "imbalance",      "trade bonus",     "piece-square", "doubled pawns", "isolated pawns",
    "passed pawns",   "bishop pair",    "castling",        "development",  "early moves",   "pawn storm",
    "knights",        "bishops",        "rooks",           "queens",       "king",          "positional limit",
    "king-pawn rule", "king-pawn race", "fifty-move pull",
};

}  // namespace

const char* termName(Term term) { return TERM_NAMES[static_cast<int>(term)]; }

int EvalTrace::whiteScore() const {
    int sum = 0;
    for (int t = 0; t < TERM_COUNT; ++t) sum += difference(static_cast<Term>(t));
    return sum;
}

bool EvalTrace::applies(Term term) const {
    if (term == Term::material) return true;
    if (kingPawnEnding_) {
        if (term == Term::kingPawnRule) return true;
        // After a lazy exit only material and the rule's verdict remain.
        return !lazyExitTaken_ && (term == Term::kingPawnRace || term == Term::fiftyMovePull);
    }
    if (term == Term::imbalance || term == Term::tradeBonus) return true;
    // Relies on enum order: a term placed between these two counts as positional.
    return !lazyExitTaken_ && term >= Term::pieceSquare && term <= Term::positionalLimit;
}

}  // namespace eval
