// Board set-up and the piece operations that keep squares and piece lists in step.
#include "board/board.h"

namespace {

// First and last slot of each type's own range (index by piece type).
constexpr std::uint8_t slotRangeFirst[7] = {0, 8, 6, 4, 2, 1, 0};
constexpr std::uint8_t slotRangeLast[7] = {0, 15, 7, 5, 3, 1, 0};

// Returns the lowest free slot, or -1. With slots 6 and 7 taken, a third knight gets the first
// free slot from 8 up; a second king gets -1, so slot 0 stays the king's alone.
int findFreeSlot(const PieceList& list, PieceType type) {
    for (int i = slotRangeFirst[type]; i <= slotRangeLast[type]; ++i) {
        if (list.slots[i] == 0) return i;
    }
    // A knight, bishop, rook or queen beyond its own range borrows a pawn slot,
    // as a promoted piece does.
    if (type != PAWN && type != KING) {
        for (int i = FIRST_PAWN_SLOT; i < PIECE_SLOTS; ++i) {
            if (list.slots[i] == 0) return i;
        }
    }
    return -1;
}

}  // namespace

void Board::clear() {
    for (int s = 0; s < BOARD_SIZE; ++s) {
        // The border gets OFF_BOARD rather than EMPTY, so a ray walk that runs while squares are
        // EMPTY stops there without a bounds test.
        squares[s] = {NO_PIECE, isPlayingSquare(s) ? EMPTY : OFF_BOARD, NO_SLOT, static_cast<Square>(s)};
    }
    pieceLists = {};
    castling = CastlingSetup{};
}

void Board::setStartPieces() {
    clear();
    static constexpr PieceType backRank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    // By file from a to h. The slots must agree with SLOT_TYPES, because isAttacked takes an
    // officer's type from its slot number.
    static constexpr std::uint8_t backRankSlot[8] = {2, 6, 4, 1, 0, 5, 7, 3};
    for (const Colour c : SIDES) {
        const int homeRank = c == WHITE ? 1 : 8;
        const int pawnRank = c == WHITE ? 2 : 7;
        for (int f = 1; f <= 8; ++f) {
            restorePiece(squareOf(f, homeRank), backRank[f - 1], c, backRankSlot[f - 1]);
            restorePiece(squareOf(f, pawnRank), PAWN, c, static_cast<std::uint8_t>(FIRST_PAWN_SLOT + f - 1));
        }
    }
}

bool hasFreeSlot(const Board& board, PieceType type, Colour colour) {
    // The range tests come first because type and colour index arrays in findFreeSlot.
    return type >= PAWN && type <= KING && colour <= BLACK && findFreeSlot(board.pieceLists[colour], type) >= 0;
}

bool Board::putPiece(Square s, PieceType type, Colour colour) {
    // Border squares fail isEmpty too, so only playing squares pass.
    if (s >= BOARD_SIZE || !isEmpty(s) || type < PAWN || type > KING || colour > BLACK) return false;
    const int slot = findFreeSlot(pieceLists[colour], type);
    if (slot < 0) return false;
    restorePiece(s, type, colour, static_cast<std::uint8_t>(slot));
    return true;
}

// The square must be occupied, since its colour picks the list. Whoever wants to restore the piece
// must save its type, colour and slot first, as all three are wiped here.
void Board::removePiece(Square s) {
    SquareRecord& r = squares[s];
    PieceList& list = pieceLists[r.colour];
    --list.counts[r.pieceType];
    --list.total;
    list.slots[r.listIndex] = 0;
    r.pieceType = NO_PIECE;
    r.colour = EMPTY;
    r.listIndex = NO_SLOT;
}

// `to` must be empty: a piece there would be overwritten but stay in its list. Counts don't
// change.
void Board::movePiece(Square from, Square to) {
    SquareRecord& src = squares[from];
    SquareRecord& dst = squares[to];
    dst.pieceType = src.pieceType;
    dst.colour = src.colour;
    dst.listIndex = src.listIndex;
    pieceLists[src.colour].slots[src.listIndex] = to;
    src.pieceType = NO_PIECE;
    src.colour = EMPTY;
    src.listIndex = NO_SLOT;
}

// Checks nothing: an occupied square or a used slot would put lists and counts out of step with
// the board.
void Board::restorePiece(Square s, PieceType type, Colour colour, std::uint8_t slot) {
    SquareRecord& r = squares[s];
    r.pieceType = type;
    r.colour = colour;
    r.listIndex = slot;
    PieceList& list = pieceLists[colour];
    list.slots[slot] = s;
    ++list.counts[type];
    ++list.total;
}

std::uint32_t Board::rankCode(int rank) const {
    std::uint32_t code = 0;
    const int first = squareOf(1, rank);
    for (int f = 0; f < 8; ++f) {
        const SquareRecord& r = squares[first + f];
        // A black rook on h gives 8 + 4 = 12, shifted left by 28 bits.
        if (r.colour <= BLACK) code |= static_cast<std::uint32_t>(8 * r.colour + r.pieceType) << (4 * f);
    }
    return code;
}
