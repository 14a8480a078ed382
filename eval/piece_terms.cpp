#include "eval/piece_terms.h"

#include "board/attack.h"
#include "eval/tables.h"

namespace eval {

namespace {

// The farthest king distance at which a pawn still earns a storm bonus.
constexpr int STORM_REACH = [] {
    int reach = 0;
    for (int d = 0; d < DISTANCE_ENTRIES; ++d) {
        if (kingTropism[PAWN][d] != 0) reach = d;
    }
    return reach;
}();

// Larger of the file and rank differences, as toEnemyKing measures it.
constexpr int kingSteps(int file, int rank, int kingFile, int kingRank) {
    const int df = file > kingFile ? file - kingFile : kingFile - file;
    const int dr = rank > kingRank ? rank - kingRank : kingRank - rank;
    return df > dr ? df : dr;
}

// For every square a king may give its file and rank (border squares give
// 0 and 0, like a missing king): the placement bits within storm reach.
constexpr std::array<std::uint64_t, BOARD_SIZE> stormZone = [] {
    std::array<std::uint64_t, BOARD_SIZE> t{};
    for (int k = 0; k < BOARD_SIZE; ++k) {
        for (int file = 1; file <= 8; ++file) {
            for (int rank = 1; rank <= 8; ++rank) {
                if (kingSteps(file, rank, fileOf(k), rankOf(k)) <= STORM_REACH) {
                    t[k] |= 1ull << placementBitIndex(file, rank);
                }
            }
        }
    }
    return t;
}();

// Placement bits of the ranks a pawn of each colour has not yet passed, by
// the enemy king's rank 0..8: white's up to it, black's down to it.
constexpr std::array<std::array<std::uint64_t, 9>, 2> notPastKing = [] {
    std::array<std::array<std::uint64_t, 9>, 2> t{};
    for (int kingRank = 0; kingRank <= 8; ++kingRank) {
        for (int rank = 1; rank <= 8; ++rank) {
            const std::uint64_t rankBits = 0xFFull << placementBitIndex(1, rank);
            if (rank <= kingRank) t[WHITE][kingRank] |= rankBits;
            if (rank >= kingRank) t[BLACK][kingRank] |= rankBits;
        }
    }
    return t;
}();

}  // namespace

PieceTerms::KingDistance PieceTerms::toEnemyKing(Colour x, Square s) const {
    const KingRecord& enemy = (*kings_)[x ^ 1];
    const int df = fileOf(s) - enemy.file;
    const int dr = rankOf(s) - enemy.rank;
    KingDistance d;
    d.files = df < 0 ? -df : df;
    d.ranks = dr < 0 ? -dr : dr;
    d.king = d.files > d.ranks ? d.files : d.ranks;
    return d;
}

int PieceTerms::openFileBonus(int file, const KingDistance& d) const {
    return structure_->isOpenFile(file) ? openFileNearKing[d.lesser()] : 0;
}

namespace {

// A piece's term told to the sink: its square table's value, and the rest
// as the term of its kind.
template <typename Sink>
void reportTerm(Sink& sink, Term kind, Colour x, int table, int term) {
    sink.add(Term::pieceSquare, x, table);
    sink.add(kind, x, term - table);
}

}  // namespace

// A pawn storming toward a sheltered enemy king gains while it has not yet
// passed the king's rank.
template <typename Sink>
std::int16_t PieceTerms::pawnTerm(Colour x, Square s, Sink& sink) const {
    int term = pawnTable[x][s];
    const KingRecord& enemy = (*kings_)[x ^ 1];
    if (enemy.kingSafety) {
        const int rank = rankOf(s);
        const bool beforeKing = x == WHITE ? rank <= enemy.rank : rank >= enemy.rank;
        if (beforeKing) term += kingTropism[PAWN][toEnemyKing(x, s).king];
    }
    reportTerm(sink, Term::pawnStorm, x, pawnTable[x][s], term);
    return static_cast<std::int16_t>(term);
}

template <typename Sink>
int PieceTerms::pawnTermSum(Colour x, Sink& sink) const {
    const PawnAnalysis& pawns = structure_->pawns();
    int sum = pawns.tableSums[x];
    const KingRecord& enemy = (*kings_)[x ^ 1];
    if (!enemy.kingSafety) {
        reportTerm(sink, Term::pawnStorm, x, pawns.tableSums[x], sum);
        return sum;
    }
    std::uint64_t storm = pawns.placement[x] & stormZone[enemy.square] & notPastKing[x][enemy.rank];
    while (storm != 0) {
        const int bit = __builtin_ctzll(storm);
        storm &= storm - 1;
        sum += kingTropism[PAWN][kingSteps(bit % 8 + 1, bit / 8 + 1, enemy.file, enemy.rank)];
    }
    reportTerm(sink, Term::pawnStorm, x, pawns.tableSums[x], sum);
    return sum;
}

template <typename Sink>
std::int16_t PieceTerms::knightTerm(Colour x, Square s, Sink& sink) const {
    const int term = knightTable[s] + kingTropism[KNIGHT][toEnemyKing(x, s).king];
    reportTerm(sink, Term::knights, x, knightTable[s], term);
    return static_cast<std::int16_t>(term);
}

// Mobility counts captures as moves, so the enemy's colour is passed.
template <typename Sink>
std::int16_t PieceTerms::bishopTerm(Colour x, Square s, Sink& sink) const {
    const int n = countDiagonalMobility(*board_, s, opponentOf(x));
    const int mobility = (n - BISHOP_MOBILITY_BASE) * BISHOP_MOBILITY_NUMERATOR / MOBILITY_DIVISOR;
    const int term = bishopTable[s] + kingTropism[BISHOP][toEnemyKing(x, s).king] + mobility;
    reportTerm(sink, Term::bishops, x, bishopTable[s], term);
    return static_cast<std::int16_t>(term);
}

template <typename Sink>
std::int16_t PieceTerms::rookTerm(Colour x, Square s, Sink& sink) const {
    const int file = fileOf(s);
    const KingDistance d = toEnemyKing(x, s);
    int term = rookTable[x][s];
    if (structure_->isOpenFile(file))
        term += ROOK_OPEN_FILE;
    else if (structure_->isHalfOpenFile(file))
        term += ROOK_HALF_OPEN_FILE;
    term += kingTropism[ROOK][d.king];
    term += openFileBonus(file, d);
    const int n = countOrthogonalMobility(*board_, s, opponentOf(x));
    term += (n - ROOK_MOBILITY_BASE) * ROOK_MOBILITY_NUMERATOR / MOBILITY_DIVISOR;
    reportTerm(sink, Term::rooks, x, rookTable[x][s], term);
    return static_cast<std::int16_t>(term);
}

// The queen has no mobility term: she is mobile almost anywhere.
template <typename Sink>
std::int16_t PieceTerms::queenTerm(Colour x, Square s, Sink& sink) const {
    const int file = fileOf(s);
    const KingDistance d = toEnemyKing(x, s);
    int term = queenTable[x][s];
    if (structure_->isOpenFile(file) || structure_->isHalfOpenFile(file)) term += QUEEN_OPEN_FILE;
    term += kingTropism[QUEEN][d.king];
    term += openFileBonus(file, d);
    reportTerm(sink, Term::queens, x, queenTable[x][s], term);
    return static_cast<std::int16_t>(term);
}

// A middlegame king hides behind its pawns in a corner; an endgame king
// walks to the centre (its table read the other way), and a lone king stays
// there, away from the edge where it would be mated and from the enemy king.
template <typename Sink>
std::int16_t PieceTerms::kingTerm(Colour x, Square s, Sink& sink) const {
    const int tropism = kingTropism[KING][toEnemyKing(x, s).king];
    if ((*kings_)[x].kingSafety) {
        const int sheltered = kingShelter(x, s) + kingTable[s] + tropism;
        reportTerm(sink, Term::king, x, kingTable[s], sheltered);
        return static_cast<std::int16_t>(sheltered);
    }
    int term = -kingTable[s];
    const bool loneKing = board_->pieceLists[x].total == 1;
    if (loneKing)
        term += LONE_KING_CENTRE_WEIGHT * centreDistance[s] - tropism;
    else
        term += tropism;
    reportTerm(sink, Term::king, x, -kingTable[s], term);
    return static_cast<std::int16_t>(term);
}

// The three squares in front of the king and the three beyond them: a pawn
// there shelters fully, another own piece half, nothing not at all. Squares
// off the board are skipped in the first row and count as empty in the
// second. Against a queen every hole costs twice as much.
std::int16_t PieceTerms::kingShelter(Colour x, Square s) const {
    const Board& board = *board_;
    const int push = pawnPush[x];
    const int front = s + push;
    int sum = 0;
    for (int q = front - 1; q <= front + 1; ++q) {
        const SquareRecord& near = board.squares[q];
        if (near.colour == OFF_BOARD) continue;
        if (near.colour == x && near.pieceType == PAWN) continue;
        sum += near.colour == x ? SHELTER_OFFICER : SHELTER_NO_PIECE;
        const SquareRecord& far = board.squares[q + push];
        if (far.colour != x)
            sum += SHELTER_SECOND_NO_PIECE;
        else if (far.pieceType != PAWN)
            sum += SHELTER_SECOND_OFFICER;
    }
    if (board.count(opponentOf(x), QUEEN) > 0) sum *= SHELTER_QUEEN_FACTOR;
    return static_cast<std::int16_t>(sum);
}

// The search's terms and the traced ones.
#define KESTROVE_PIECE_TERMS_FOR(Sink)                                         \
    template std::int16_t PieceTerms::pawnTerm(Colour, Square, Sink&) const;   \
    template int PieceTerms::pawnTermSum(Colour, Sink&) const;                 \
    template std::int16_t PieceTerms::knightTerm(Colour, Square, Sink&) const; \
    template std::int16_t PieceTerms::bishopTerm(Colour, Square, Sink&) const; \
    template std::int16_t PieceTerms::rookTerm(Colour, Square, Sink&) const;   \
    template std::int16_t PieceTerms::queenTerm(Colour, Square, Sink&) const;  \
    template std::int16_t PieceTerms::kingTerm(Colour, Square, Sink&) const;
KESTROVE_PIECE_TERMS_FOR(NoTrace)
KESTROVE_PIECE_TERMS_FOR(EvalTrace)
#undef KESTROVE_PIECE_TERMS_FOR

}  // namespace eval
