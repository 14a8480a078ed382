#include "eval/king_pawn.h"

#include "eval/tables.h"

namespace eval {

namespace {

constexpr int A_FILE = 1;
constexpr int B_FILE = 2;
constexpr int G_FILE = 7;
constexpr int H_FILE = 8;
constexpr int LAST_RANK_BEFORE_MIDDLE = 4;

constexpr int relativeRank(int rank, Colour c) { return c == WHITE ? rank : 9 - rank; }

// Does the weak king stand on the pawn's rank or in front of it? Against a
// rook pawn such a king on the first two files reaches the corner and
// cannot be driven out.
bool weakKingNotBehindPawn(const KingPawnEnding& e) {
    return relativeRank(rankOf(e.weakKing), e.strong) >= relativeRank(rankOf(e.pawn), e.strong);
}

// The rook-pawn rule, mirrored for the a- and h-files by `inward` (+1 on the
// a-file, -1 on the h-file): the strong king on b8/b7 (g8/g7 for the h-pawn,
// from white's side) escorts the pawn home; a weak king on the two files next
// to the corner and not behind the pawn holds the draw.
KingPawnVerdict rookPawnRule(const KingPawnEnding& e, int push, int inward) {
    const int q = e.queeningSquare;
    if (e.strongKing == q + inward || e.strongKing == q - push + inward) return KingPawnVerdict::Win;
    const int weakFile = fileOf(e.weakKing);
    const bool nearCorner = inward > 0 ? weakFile <= B_FILE : weakFile >= G_FILE;
    if (!nearCorner) return KingPawnVerdict::Material;
    return weakKingNotBehindPawn(e) ? KingPawnVerdict::Draw : KingPawnVerdict::Material;
}

// Key squares: two squares in front of the pawn and their neighbours; once
// the pawn is past the middle also the three squares just in front of it.
KingPawnVerdict keySquareRule(const KingPawnEnding& e, int push) {
    const int p = e.pawn;
    const int k = e.strongKing;
    const int twoAhead = p + 2 * push;
    if (k >= twoAhead - 1 && k <= twoAhead + 1) return KingPawnVerdict::Win;
    const bool pastMiddle = relativeRank(rankOf(p), e.strong) > LAST_RANK_BEFORE_MIDDLE;
    const int oneAhead = p + push;
    if (pastMiddle && k >= oneAhead - 1 && k <= oneAhead + 1) return KingPawnVerdict::Win;
    return KingPawnVerdict::Material;
}

}  // namespace

bool isKingPawnVsKing(const Board& board, Colour& strong, Colour& weak) {
    constexpr int KING_PAWN_KING_PIECES = 3;
    if (board.pieceLists[WHITE].total + board.pieceLists[BLACK].total != KING_PAWN_KING_PIECES) return false;
    for (const Colour c : {WHITE, BLACK}) {
        const PieceList& own = board.pieceLists[c];
        const PieceList& other = board.pieceLists[c ^ 1];
        if (own.total == 2 && own.counts[PAWN] == 1 && own.counts[KING] == 1 && other.total == 1 &&
            other.counts[KING] == 1) {
            strong = c;
            weak = opponentOf(c);
            return true;
        }
    }
    return false;
}

KingPawnEnding makeKingPawnEnding(const PlyRecord& ply, const Board& board, Colour strong, Colour weak) {
    KingPawnEnding e;
    e.strong = strong;
    e.weak = weak;
    e.strongKing = board.kingSquare(strong);
    e.weakKing = board.kingSquare(weak);
    const PieceList& list = board.pieceLists[strong];
    for (int slot = FIRST_PAWN_SLOT; slot < PIECE_SLOTS; ++slot) {
        if (list.slots[slot] != 0) {
            e.pawn = list.slots[slot];
            break;
        }
    }
    e.queeningSquare = squareOf(fileOf(e.pawn), promotionRank[strong]);
    e.strongToMove = ply.sideToMove == strong;
    e.materialLead = static_cast<std::int16_t>(ply.material[strong] - ply.material[weak]);
    return e;
}

KingPawnVerdict kingPawnRules(const KingPawnEnding& e) {
    const int push = pawnPush[e.strong];
    // The rule of the square: the lone king cannot catch the pawn (a pawn on
    // its start square gains a step by the double push).
    const int weakToQueen = distance(e.weakKing, e.queeningSquare);
    int pawnToQueen = distance(e.pawn, e.queeningSquare);
    if (rankOf(e.pawn) == pawnStartRank[e.strong]) --pawnToQueen;
    if (weakToQueen > pawnToQueen + (e.strongToMove ? 0 : 1)) return KingPawnVerdict::Win;
    // A king right in front of the pawn, or one square further, blockades it.
    if (e.weakKing == e.pawn + push || e.weakKing == e.pawn + 2 * push) return KingPawnVerdict::Draw;
    const int file = fileOf(e.pawn);
    if (file == A_FILE) return rookPawnRule(e, push, +1);
    if (file == H_FILE) return rookPawnRule(e, push, -1);
    return keySquareRule(e, push);
}

std::int16_t verdictScore(KingPawnVerdict v, const KingPawnEnding& e) {
    const int sign = e.strongToMove ? 1 : -1;
    switch (v) {
        case KingPawnVerdict::Win: return static_cast<std::int16_t>(sign * KPK_WIN);
        case KingPawnVerdict::Draw: return 0;
        case KingPawnVerdict::Material: break;
    }
    return static_cast<std::int16_t>(sign * e.materialLead);
}

// The strong king should reach the square in front of the pawn before the
// weak one; a pawn nearer promotion is worth more.
std::int16_t kingPawnPosition(const KingPawnEnding& e) {
    const int front = e.pawn + pawnPush[e.strong];
    const int race = distance(e.weakKing, front) - distance(e.strongKing, front);
    const int r = KPK_KING_DISTANCE_WEIGHT * race + KPK_POSITION_BASE - distance(e.pawn, e.queeningSquare);
    return static_cast<std::int16_t>(e.strongToMove ? r : -r);
}

std::int16_t fiftyMoveScale(std::int16_t score, std::uint8_t fiftyCounter) {
    const int pull = fiftyCounter / 2 < FIFTY_MOVE_MAX_PULL ? fiftyCounter / 2 : FIFTY_MOVE_MAX_PULL;
    if (score > FIFTY_MOVE_SCALE_FROM) return static_cast<std::int16_t>(score - pull);
    if (score < -FIFTY_MOVE_SCALE_FROM) return static_cast<std::int16_t>(score + pull);
    return score;
}

template <typename Sink>
std::int16_t evaluateKingPawnVsKing(const PlyRecord& ply, const Board& board, int alpha, int beta, Colour strong,
                                    Colour weak, Sink& sink) {
    const KingPawnEnding e = makeKingPawnEnding(ply, board, strong, weak);
    const std::int16_t v = verdictScore(kingPawnRules(e), e);
    // The sink hears the strong side's view: the pawn's side.
    const int toStrong = e.strongToMove ? 1 : -1;
    sink.kingPawnEnding();
    sink.add(Term::material, WHITE, ply.material[WHITE]);
    sink.add(Term::material, BLACK, ply.material[BLACK]);
    sink.add(Term::kingPawnRule, strong, toStrong * v - e.materialLead);
    // The positional term and the scaling move the score by at most 50.
    if (v <= alpha - KPK_LAZY_MARGIN || v >= beta + KPK_LAZY_MARGIN) {
        sink.lazyExit();
        return v;
    }
    int p = kingPawnPosition(e);
    // The limit is the same from both sides' view, so it is applied to the
    // side to move's term directly.
    if (p > KPK_POSITION_LIMIT) p = KPK_POSITION_LIMIT;
    if (p < -KPK_POSITION_LIMIT) p = -KPK_POSITION_LIMIT;
    sink.add(Term::kingPawnRace, strong, toStrong * p);
    const std::int16_t unscaled = static_cast<std::int16_t>(v + p);
    const std::int16_t scaled = fiftyMoveScale(unscaled, ply.fiftyCounter);
    // The pull is taken from the side ahead.
    const Colour ahead = unscaled > 0 ? ply.sideToMove : ply.opponent;
    sink.add(Term::fiftyMovePull, ahead, unscaled > 0 ? scaled - unscaled : unscaled - scaled);
    return scaled;
}

template std::int16_t evaluateKingPawnVsKing(const PlyRecord&, const Board&, int, int, Colour, Colour, NoTrace&);
template std::int16_t evaluateKingPawnVsKing(const PlyRecord&, const Board&, int, int, Colour, Colour, EvalTrace&);

}  // namespace eval
