#include "movegen/generator.h"

#include "board/attack.h"

void MoveGenerator::generateAllMoves(PlyRecord& ply) {
    Square checker = 0;
    setCheckFlags(ply, checker);
    generateMoves(ply, MoveSelection::AllMoves, checker);
}

namespace {

// The state of one list being filled. It lives on the caller's stack, so
// that the compiler may keep it in registers: the moves written into the
// list cannot be taken for it (a member of the generator could). The
// selection is a compile-time constant: a capture list's rays and jumps test
// nothing about quiet moves.
template <MoveSelection selection>
class ListFiller {
public:
    explicit ListFiller(PlyRecord& ply)
        : ply_(&ply),
          board_(ply.boardRef),
          end_(ply.listStart),
          stackEnd_(ply.moveStackBase + MOVE_STACK_SIZE),
          side_(ply.sideToMove),
          opponent_(ply.opponent) {}

    void fill(Square checker);
    Move* end() const { return end_; }

private:
    void addMove(int from, int to, int epPawnSquare = 0, PieceType promotion = NO_PIECE);
    void addPromotions(int from, int to);

    // The moves of the piece of this type on f.
    void generatePieceMoves(PieceType type, int f);
    void generateEnPassant(int e);
    void generatePawnMoves(int f);
    void generateKnightMoves(int f);
    void generateSliderMoves(int f, const std::int8_t (&directions)[4]);
    void generateKingMoves(int f);
    void generateCastling(int king, std::uint8_t rights);

    void generateEvasions(int checker);
    void generateMovesTo(int target);
    void generateInterpositions(int checker, int king);

    const PlyRecord* ply_;
    const Board* board_;
    Move* end_;  // next free slot of the list being filled
    Move* stackEnd_;
    Colour side_;
    Colour opponent_;
    static constexpr bool FULL_SEARCH = selection == MoveSelection::AllMoves;
};

template <MoveSelection selection>
void ListFiller<selection>::fill(Square checker) {
    if (checker != 0) {
        generateEvasions(checker);
        return;
    }
    if (ply_->epSquare != 0) generateEnPassant(ply_->epSquare);
    // Slot by slot; the slots before the pawns' hold their slot's type,
    // known without reading the board once the loop is unrolled.
    const PieceList& list = board_->pieceLists[side_];
#pragma GCC unroll 8
    for (int slot = 0; slot < FIRST_PAWN_SLOT; ++slot) {
        if (list.slots[slot] != 0) generatePieceMoves(SLOT_TYPES[slot], list.slots[slot]);
    }
    for (int slot = FIRST_PAWN_SLOT; slot < PIECE_SLOTS; ++slot) {
        const Square f = list.slots[slot];
        if (f != 0) generatePieceMoves(board_->squares[f].pieceType, f);
    }
}

template <MoveSelection selection>
void ListFiller<selection>::generatePieceMoves(PieceType type, int f) {
    switch (type) {
        case PAWN: generatePawnMoves(f); break;
        case KNIGHT: generateKnightMoves(f); break;
        case BISHOP: generateSliderMoves(f, diagonalDirections); break;
        case ROOK: generateSliderMoves(f, orthogonalDirections); break;
        case QUEEN:
            generateSliderMoves(f, diagonalDirections);
            generateSliderMoves(f, orthogonalDirections);
            break;
        case KING: generateKingMoves(f); break;
        default: break;
    }
}

template <MoveSelection selection>
void ListFiller<selection>::addMove(int from, int to, int epPawnSquare, PieceType promotion) {
    Move* slot = end_;
    // Callers check for room first; this keeps even a careless caller inside
    // the move stack.
    if (slot >= stackEnd_) return;
    // The whole record at once (score and flags 0): one store of eight bytes.
    *slot = makeMoveRecord(static_cast<Square>(from), static_cast<Square>(to), static_cast<Square>(epPawnSquare),
                           promotion);
    end_ = slot + 1;
}

template <MoveSelection selection>
void ListFiller<selection>::addPromotions(int from, int to) {
    addMove(from, to, 0, QUEEN);
    if (!FULL_SEARCH) return;
    addMove(from, to, 0, ROOK);
    addMove(from, to, 0, BISHOP);
    addMove(from, to, 0, KNIGHT);
}

template <MoveSelection selection>
void ListFiller<selection>::generateEnPassant(int e) {
    for (const int offset : pawnCaptureOffsets[side_]) {
        const int s = e - offset;
        if (board_->holds(s, PAWN, side_)) addMove(s, e, e - pawnPush[side_]);
    }
}

template <MoveSelection selection>
void ListFiller<selection>::generatePawnMoves(int f) {
    const int lastRank = promotionRank[side_];
    for (const int offset : pawnCaptureOffsets[side_]) {
        const int t = f + offset;
        if (board_->squares[t].colour != opponent_) continue;
        if (rankOf(t) == lastRank) {
            addPromotions(f, t);
        } else {
            addMove(f, t);
        }
    }
    const int push = pawnPush[side_];
    const int t = f + push;
    if (!board_->isEmpty(t)) return;
    if (rankOf(t) == lastRank) {
        addPromotions(f, t);
        return;
    }
    if (!FULL_SEARCH) return;
    addMove(f, t);
    if (rankOf(f) == pawnStartRank[side_] && board_->isEmpty(t + push)) addMove(f, t + push);
}

template <MoveSelection selection>
void ListFiller<selection>::generateKnightMoves(int f) {
    for (const int offset : knightOffsets) {
        const int t = f + offset;
        const Colour c = board_->squares[t].colour;
        if (c == opponent_ || (FULL_SEARCH && c == EMPTY)) addMove(f, t);
    }
}

template <MoveSelection selection>
void ListFiller<selection>::generateSliderMoves(int f, const std::int8_t (&directions)[4]) {
    for (const int d : directions) {
        int t = f + d;
        while (board_->isEmpty(t)) {
            if (FULL_SEARCH) addMove(f, t);
            t += d;
        }
        if (board_->squares[t].colour == opponent_) addMove(f, t);
    }
}

template <MoveSelection selection>
void ListFiller<selection>::generateKingMoves(int f) {
    for (const int step : kingDirections) {
        const int t = f + step;
        const Colour c = board_->squares[t].colour;
        if (c != opponent_ && !(FULL_SEARCH && c == EMPTY)) continue;
        if (!isAttacked(*board_, t, opponent_)) addMove(f, t);
    }
    if (FULL_SEARCH) generateCastling(f, ply_->castlingRights);
}

template <MoveSelection selection>
void ListFiller<selection>::generateCastling(int king, std::uint8_t rights) {
    const CastlingSetup& setup = board_->castling;
    const int shortIndex = 2 * side_;
    const std::uint8_t own = rights & static_cast<std::uint8_t>(3u << shortIndex);
    if (own == 0 || king != setup.kingFrom[side_]) return;
    // The king side first, then the queen side.
    bool possible[2];
    for (int wing = 0; wing < 2; ++wing) {
        const int index = shortIndex + wing;
        possible[wing] = (own & castlingRightAt(index)) != 0 && isCastlingPathFree(setup, *ply_, index);
    }
    if (!possible[0] && !possible[1]) return;
    if (isAttacked(*board_, king, opponent_)) return;
    for (int wing = 0; wing < 2; ++wing) {
        const int index = shortIndex + wing;
        if (possible[wing] && isCastlingPathSafe(*board_, index, opponent_)) addMove(king, setup.moveTo[index]);
    }
}

template <MoveSelection selection>
void ListFiller<selection>::generateEvasions(int checker) {
    const int king = board_->kingSquare(side_);
    if (king != 0) generateKingMoves(king);
    if (ply_->stateFlags & DOUBLE_CHECK) return;
    generateMovesTo(checker);
    const int e = ply_->epSquare;
    if (e != 0 && checker == e - pawnPush[side_]) generateEnPassant(e);
    if (isSlider[board_->squares[checker].pieceType] && king != 0) generateInterpositions(checker, king);
}

template <MoveSelection selection>
void ListFiller<selection>::generateInterpositions(int checker, int king) {
    const int d = relation(checker, king);
    if (d == 0) return;
    for (int s = checker + d; s != king; s += d) generateMovesTo(s);
}

template <MoveSelection selection>
void ListFiller<selection>::generateMovesTo(int target) {
    const Board& b = *board_;
    // Lines: the adjacent piece, or the first piece beyond empty squares.
    auto lineMovers = [&](const std::int8_t(&directions)[4], const bool(&slides)[8], bool hasSliders) {
        for (const int d : directions) {
            int s = target + d;
            if (b.isEmpty(s)) {
                if (!hasSliders) continue;
                do s += d;
                while (b.isEmpty(s));
            }
            const SquareRecord& r = b.squares[s];
            if (r.colour == side_ && slides[r.pieceType]) addMove(s, target);
        }
    };
    lineMovers(orthogonalDirections, slidesOrthogonally, b.hasOrthogonalSliders(side_));
    lineMovers(diagonalDirections, slidesDiagonally, b.hasDiagonalSliders(side_));

    if (b.count(side_, KNIGHT) != 0) {
        for (const int offset : knightOffsets) {
            if (b.holds(target + offset, KNIGHT, side_)) addMove(target + offset, target);
        }
    }
    if (b.count(side_, PAWN) == 0) return;
    const int push = pawnPush[side_];
    const bool promotes = rankOf(target) == promotionRank[side_];
    if (b.isEmpty(target)) {
        const int s = target - push;
        if (b.holds(s, PAWN, side_)) {
            if (promotes) {
                addPromotions(s, target);
            } else {
                addMove(s, target);
            }
        } else if (b.isEmpty(s)) {
            const int s2 = s - push;
            if (b.holds(s2, PAWN, side_) && rankOf(s2) == pawnStartRank[side_]) addMove(s2, target);
        }
    } else {
        for (const int offset : pawnCaptureOffsets[side_]) {
            const int s = target - offset;
            if (!b.holds(s, PAWN, side_)) continue;
            if (promotes) {
                addPromotions(s, target);
            } else {
                addMove(s, target);
            }
        }
    }
}

}  // namespace

// The whole list in one body: the per-piece steps are inlined into the walk over the piece list.
[[gnu::flatten]] void MoveGenerator::generateMoves(PlyRecord& ply, MoveSelection selection, Square checker,
                                                   bool& hasMoves) {
    // The list's end is kept in the filler while it fills the slots and
    // written back once.
    if (selection == MoveSelection::AllMoves) {
        ListFiller<MoveSelection::AllMoves> filler(ply);
        filler.fill(checker);
        ply.listEnd = filler.end();
    } else {
        ListFiller<MoveSelection::Captures> filler(ply);
        filler.fill(checker);
        ply.listEnd = filler.end();
    }
    ply.moveCount = static_cast<std::uint16_t>(ply.listEnd - ply.listStart);
    hasMoves = ply.moveCount > 0;
}
