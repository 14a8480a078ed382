#include "eval/pawn_structure.h"

#include "eval/tables.h"

namespace eval {

namespace {

struct HomePiece {
    Square square;
    PieceType type;
};

constexpr Square forColour(Square whiteSquare, Colour c) {
    return c == WHITE ? whiteSquare : mirrorSquare(whiteSquare);
}

// The pieces whose leaving home counts as development, by colour: white's
// squares as given, black's mirrored.
constexpr HomePiece whiteDevelopingPieces[FULLY_DEVELOPED] = {
    {B1, KNIGHT}, {G1, KNIGHT}, {C1, BISHOP}, {F1, BISHOP}, {D2, PAWN}, {E2, PAWN},
};
constexpr std::array<std::array<HomePiece, FULLY_DEVELOPED>, 2> developingPieces = [] {
    std::array<std::array<HomePiece, FULLY_DEVELOPED>, 2> t{};
    for (int i = 0; i < FULLY_DEVELOPED; ++i) {
        const HomePiece& h = whiteDevelopingPieces[i];
        t[WHITE][i] = h;
        t[BLACK][i] = {forColour(h.square, BLACK), h.type};
    }
    return t;
}();

// Squares of the early-move count, by colour: the queen's home, and the
// centre pawns' home squares with the squares in front of them.
struct EarlySquares {
    Square queenHome, dPawn, dFront, ePawn, eFront;
};
constexpr EarlySquares earlySquares[2] = {
    {D1, D2, D3, E2, E3},
    {forColour(D1, BLACK), forColour(D2, BLACK), forColour(D3, BLACK), forColour(E2, BLACK), forColour(E3, BLACK)},
};

// The a-, b-, g- and h-pawns of the initial setup keep these slots.
constexpr int wingPawnSlots[] = {8, 9, 14, 15};
constexpr int QUEEN_SLOT = 1;

// Rank counted from the colour's own side: 1 is its back rank.
constexpr int relativeRank(int rank, Colour c) { return c == WHITE ? rank : 9 - rank; }

constexpr std::uint8_t castlingRightsOf[2] = {WHITE_KING_SIDE | WHITE_QUEEN_SIDE, BLACK_KING_SIDE | BLACK_QUEEN_SIDE};

// Bit of each playing square in a pawn placement: (rank - 1) * 8 + file - 1.
constexpr std::array<std::uint64_t, BOARD_SIZE> placementBit = [] {
    std::array<std::uint64_t, BOARD_SIZE> t{};
    for (int s = 0; s < BOARD_SIZE; ++s) {
        if (isPlayingSquare(s)) t[s] = 1ull << placementBitIndex(fileOf(s), rankOf(s));
    }
    return t;
}();

// Cache slot of a placement: both words mixed by odd multipliers, the top bits kept.
std::uint32_t cacheIndex(const PawnPlacement& p) {
    constexpr std::uint64_t WHITE_MIX = 0x9E3779B97F4A7C15ull;
    constexpr std::uint64_t BLACK_MIX = 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::uint32_t>((p[WHITE] * WHITE_MIX ^ p[BLACK] * BLACK_MIX) >> (64 - PAWN_CACHE_BITS));
}

}  // namespace

PawnPlacement pawnPlacement(const Board& board) {
    PawnPlacement p{};
    for (const Colour c : SIDES) {
        const PieceList& list = board.pieceLists[c];
        for (int slot = FIRST_PAWN_SLOT; slot < PIECE_SLOTS; ++slot) {
            const Square s = list.slots[slot];
            if (board.holds(s, PAWN, c)) p[c] |= placementBit[s];
        }
    }
    return p;
}

void PawnStructure::analyse(const PlyRecord& ply, const Board& board, const std::array<KingRecord, 2>& kings) {
    const PawnPlacement placement = pawnPlacement(board);
    current_ = cacheIndex(placement);
    PawnAnalysis& a = cache_[current_];
    if (!a.filled || a.placement != placement) analysePawns(board, placement, a);
    fillFacts(ply, board, WHITE, kings[WHITE].kingSafety != 0);
    fillFacts(ply, board, BLACK, kings[BLACK].kingSafety != 0);
}

void PawnStructure::analysePawns(const Board& board, const PawnPlacement& placement, PawnAnalysis& a) {
    a.placement = placement;
    a.filled = true;
    buildRecord(board, WHITE, a.records[WHITE]);
    buildRecord(board, BLACK, a.records[BLACK]);
    flagPawns(a.records[WHITE], a.records[BLACK]);
    flagPawns(a.records[BLACK], a.records[WHITE]);
    fillFileTables(a);
    NoTrace none;
    a.pawnSums[WHITE] = static_cast<std::int16_t>(sumPawnTerms(a, a.records[WHITE], none));
    a.pawnSums[BLACK] = static_cast<std::int16_t>(sumPawnTerms(a, a.records[BLACK], none));
    for (const Colour c : SIDES) {
        int sum = 0;
        for (int i = 0; i < a.records[c].count; ++i) sum += pawnTable[c][a.records[c].pawns[i].square];
        a.tableSums[c] = static_cast<std::int16_t>(sum);
    }
}

// Pawns live in slots 8..15 (a promoted piece keeps its pawn slot, so the
// square is checked); the walk stops once every pawn has been found.
void PawnStructure::buildRecord(const Board& board, Colour c, PawnRecord& r) {
    r.fileCount.fill(0);
    r.fileRanks.fill(0);
    r.count = 0;
    r.colour = c;
    r.enemy = opponentOf(c);
    const PieceList& list = board.pieceLists[c];
    const int pawnCount = list.counts[PAWN];
    for (int slot = FIRST_PAWN_SLOT; slot < PIECE_SLOTS && r.count < pawnCount; ++slot) {
        const Square s = list.slots[slot];
        if (!board.holds(s, PAWN, c)) continue;
        const int file = fileOf(s);
        const int rank = rankOf(s);
        ++r.fileCount[file];
        r.fileRanks[file] = static_cast<std::uint8_t>(r.fileRanks[file] | (1u << rank));
        r.pawns[r.count++] = {s, static_cast<std::uint8_t>(file), static_cast<std::uint8_t>(rank), 0};
    }
}

void PawnStructure::flagPawns(PawnRecord& record, const PawnRecord& enemy) {
    for (int i = 0; i < record.count; ++i) {
        PawnEntry& p = record.pawns[i];
        const int f = p.file;
        if (record.fileCount[f] >= 2) p.flags |= DOUBLED;
        if (record.fileCount[f - 1] == 0 && record.fileCount[f + 1] == 0) p.flags |= ISOLATED;
        const std::uint8_t ahead = aheadMask[record.colour][p.rank];
        const int blockers = enemy.fileRanks[f - 1] | enemy.fileRanks[f] | enemy.fileRanks[f + 1];
        if ((blockers & ahead) == 0) p.flags |= PASSED;
    }
}

void PawnStructure::fillFileTables(PawnAnalysis& a) {
    const PawnRecord& white = a.records[WHITE];
    const PawnRecord& black = a.records[BLACK];
    for (int f = 1; f <= 8; ++f) {
        const bool whitePawn = white.fileCount[f] != 0;
        const bool blackPawn = black.fileCount[f] != 0;
        a.openFile[f] = !whitePawn && !blackPawn;
        a.halfOpenFile[f] = whitePawn != blackPawn;
    }
}

void PawnStructure::fillFacts(const PlyRecord& ply, const Board& board, Colour c, bool kingSafety) {
    ColourFacts& f = facts_[c];
    f.bishopPair = board.count(c, BISHOP) >= 2;
    f.castled = ply.hasCastled[c] != 0;
    f.lostCastling = !f.castled && (ply.castlingRights & castlingRightsOf[c]) == 0;
    f.development = static_cast<std::uint8_t>(kingSafety ? countDevelopment(board, c) : FULLY_DEVELOPED);
    // Early adventures matter only while the opening lasts: a middlegame
    // king, and not yet castled (or unable to) with every piece out.
    const bool openingOver = (f.castled || f.lostCastling) && f.development == FULLY_DEVELOPED;
    f.earlyMoves = static_cast<std::int8_t>(kingSafety && !openingOver ? countEarlyMoves(board, c) : 0);
}

// Six minus the developing pieces still at home.
int PawnStructure::countDevelopment(const Board& board, Colour c) {
    int atHome = 0;
    for (const HomePiece& h : developingPieces[c]) atHome += board.holds(h.square, h.type, c);
    return FULLY_DEVELOPED - atHome;
}

// The queen out early, wing pawns pushed, and centre pawns left at home
// behind a piece that blocks them.
int PawnStructure::countEarlyMoves(const Board& board, Colour c) {
    const PieceList& list = board.pieceLists[c];
    const EarlySquares& at = earlySquares[c];
    int n = 0;
    const Square queen = list.slots[QUEEN_SLOT];
    if (queen != at.queenHome && board.holds(queen, QUEEN, c)) n += EARLY_QUEEN;
    for (const int slot : wingPawnSlots) {
        const Square s = list.slots[slot];
        if (!board.holds(s, PAWN, c)) continue;
        const int rank = relativeRank(rankOf(s), c);
        if (rank == 3) n += EARLY_WING_PAWN_THIRD_RANK;
        if (rank > 3) n += EARLY_WING_PAWN_FURTHER;
    }
    if (board.holds(at.dPawn, PAWN, c) && !board.isEmpty(at.dFront)) n += BLOCKED_CENTRE_PAWN;
    if (board.holds(at.ePawn, PAWN, c) && !board.isEmpty(at.eFront)) n += BLOCKED_CENTRE_PAWN;
    return n;
}

template <typename Sink>
int PawnStructure::sumPawnTerms(const PawnAnalysis& a, const PawnRecord& record, Sink& sink) {
    int sum = 0;
    for (int i = 0; i < record.count; ++i) {
        const PawnEntry& p = record.pawns[i];
        if (p.flags & DOUBLED) {
            sum += DOUBLED_PAWN;
            sink.add(Term::doubledPawns, record.colour, DOUBLED_PAWN);
        }
        if (p.flags & ISOLATED) {
            const int isolated = a.halfOpenFile[p.file] ? ISOLATED_PAWN_ON_HALF_OPEN_FILE : ISOLATED_PAWN;
            sum += isolated;
            sink.add(Term::isolatedPawns, record.colour, isolated);
        }
        if (p.flags & PASSED) {
            sum += PASSED_PAWN;
            sink.add(Term::passedPawns, record.colour, PASSED_PAWN);
        }
    }
    return sum;
}

// The pawn terms come summed from the cache; a trace sums them again, term
// by term, from the same records.
template <typename Sink>
std::int16_t PawnStructure::structureScore(Sink& sink) {
    const ColourFacts& w = facts_[WHITE];
    const ColourFacts& b = facts_[BLACK];
    terms_.pawns = static_cast<std::int16_t>(pawns().pawnSums[WHITE] - pawns().pawnSums[BLACK]);
    terms_.bishopPair = static_cast<std::int16_t>(BISHOP_PAIR * (w.bishopPair - b.bishopPair));

    int castling = 0;
    if (w.castled)
        castling += CASTLED;
    else if (w.lostCastling)
        castling += LOST_CASTLING;
    const int whiteCastling = castling;
    if (b.castled)
        castling -= CASTLED;
    else if (b.lostCastling)
        castling -= LOST_CASTLING;
    terms_.castling = static_cast<std::int16_t>(castling);

    // The lead in development counts, not each side's count.
    const int lead = w.development - b.development;
    int development = lead >= 0 ? developmentTable[lead] : -developmentTable[-lead];
    const int leadTerm = development;
    development += EARLY_MOVE_COST * (b.earlyMoves - w.earlyMoves);
    terms_.development = static_cast<std::int16_t>(development);

    terms_.total = static_cast<std::int16_t>(terms_.pawns + terms_.bishopPair + terms_.castling + terms_.development);
    if constexpr (Sink::enabled) {
        for (const Colour c : SIDES) sumPawnTerms(pawns(), pawns().records[c], sink);
        sink.add(Term::bishopPair, WHITE, BISHOP_PAIR * w.bishopPair);
        sink.add(Term::bishopPair, BLACK, BISHOP_PAIR * b.bishopPair);
        sink.add(Term::castling, WHITE, whiteCastling);
        sink.add(Term::castling, BLACK, whiteCastling - castling);
        addToFavoured(sink, Term::development, WHITE, leadTerm);
        sink.add(Term::earlyMoves, WHITE, -EARLY_MOVE_COST * w.earlyMoves);
        sink.add(Term::earlyMoves, BLACK, -EARLY_MOVE_COST * b.earlyMoves);
    }
    return terms_.total;
}

template std::int16_t PawnStructure::structureScore(NoTrace&);
template std::int16_t PawnStructure::structureScore(EvalTrace&);

}  // namespace eval
