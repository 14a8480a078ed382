// A position's index in its table: the pieces are read off the board,
// brought into the table's colours (the side named first in the table is
// white there) and into the sub-table's piece order, the board is mirrored
// into the canonical part, and each group of pieces adds its digit.
#include "syzygy/encoding.h"

#include <algorithm>

#include "board/board.h"
#include "syzygy/table_file.h"

namespace syzygy {

namespace {

constexpr int COLOUR_FLIP = 8;  // a piece code's colour bit

int index64(Square s) { return (s / 10 - 2) * 8 + (s % 10 - 2); }

bool isLeadingPawn(std::uint8_t code, std::uint8_t leadingCode) { return code == leadingCode; }

}  // namespace

IndexResult indexOf(const TableFile& table, bool mirrored, const Board& board, Colour sideToMove, TableIndex& out) {
    // Symmetric tables hold white to move only: black to move is looked up
    // with the colours exchanged.
    const bool flip = mirrored || (table.isSymmetric() && sideToMove == BLACK);
    const int tableSide = flip ? opponentOf(sideToMove) : sideToMove;
    const int squareFlip = flip ? 56 : 0;
    const int colourFlip = flip ? COLOUR_FLIP : 0;

    std::array<std::uint8_t, MAX_TABLE_PIECES> squares{}, codes{};
    int size = 0;
    // Every piece in square order, in the table's colours and orientation.
    std::array<std::uint8_t, MAX_TABLE_PIECES> boardSquares{}, boardCodes{};
    int pieceCount = 0;
    for (const Colour c : SIDES) {
        const PieceList& list = board.pieceLists[c];
        for (const Square s : list.slots) {
            if (s == 0) continue;
            if (pieceCount == MAX_TABLE_PIECES) return IndexResult::NotCovered;
            boardSquares[pieceCount] = static_cast<std::uint8_t>(index64(s) ^ squareFlip);
            boardCodes[pieceCount] = static_cast<std::uint8_t>((COLOUR_FLIP * c + board.at(s).pieceType) ^ colourFlip);
            ++pieceCount;
        }
    }
    if (pieceCount != table.material().pieceCount()) return IndexResult::NotCovered;

    int file = 0, leading = 0;
    if (table.hasPawns()) {
        const std::uint8_t leadingCode = table.subTable(0, 0).pieces[0];
        for (int i = 0; i < pieceCount; ++i)
            if (isLeadingPawn(boardCodes[i], leadingCode)) {
                squares[size] = boardSquares[i];
                codes[size++] = boardCodes[i];
            }
        leading = size;
        if (leading == 0) return IndexResult::NotCovered;
        // The leading pawn: nearest the edge, then on the lowest rank.
        const auto first = std::max_element(squares.begin(), squares.begin() + leading,
                                            [](int a, int b) { return ENCODING.pawnOrder[a] < ENCODING.pawnOrder[b]; });
        std::swap(squares[0], *first);
        file = edgeDistance(fileOf(squares[0]));
    }
    const int stored = table.kind() == TableKind::Dtz ? 0 : tableSide;
    const SubTable& sub = table.subTable(table.kind() == TableKind::Dtz ? 0 : stored, file);
    if (table.kind() == TableKind::Dtz && (sub.flags & SUBTABLE_BLACK_TO_MOVE) != tableSide &&
        !(table.isSymmetric() && !table.hasPawns()))
        return IndexResult::OtherSideToMove;

    for (int i = 0; i < pieceCount; ++i)
        if (!(leading > 0 && isLeadingPawn(boardCodes[i], table.subTable(0, 0).pieces[0]))) {
            squares[size] = boardSquares[i];
            codes[size++] = boardCodes[i];
        }
    // Order the pieces as the sub-table does; pieces of one kind keep
    // their square order (later groups are sorted anyway).
    for (int i = leading; i < size; ++i) {
        if (codes[i] == sub.pieces[i]) continue;
        int j = i + 1;
        while (j < size && codes[j] != sub.pieces[i]) ++j;
        if (j == size) return IndexResult::NotCovered;
        std::swap(codes[i], codes[j]);
        std::swap(squares[i], squares[j]);
    }

    if (fileOf(squares[0]) > 3)
        for (int i = 0; i < size; ++i) squares[i] = static_cast<std::uint8_t>(flipFile(squares[i]));

    std::uint64_t index = 0;
    if (table.hasPawns()) {
        index = ENCODING.leadingPawnIndex[leading][squares[0]];
        std::stable_sort(squares.begin() + 1, squares.begin() + leading,
                         [](int a, int b) { return ENCODING.pawnOrder[a] < ENCODING.pawnOrder[b]; });
        for (int i = 1; i < leading; ++i) index += ENCODING.binomial[i][ENCODING.pawnOrder[squares[i]]];
    } else {
        if (rankOf(squares[0]) > 3)
            for (int i = 0; i < size; ++i) squares[i] = static_cast<std::uint8_t>(flipRank(squares[i]));
        // The first piece of the leading group off the diagonal goes below it.
        for (int i = 0; i < sub.groupLength[0]; ++i) {
            if (offDiagonal(squares[i]) == 0) continue;
            if (offDiagonal(squares[i]) > 0)
                for (int j = i; j < size; ++j) squares[j] = static_cast<std::uint8_t>(transpose(squares[j]));
            break;
        }
        if (table.hasUniquePieces()) {
            const int s0 = squares[0], s1 = squares[1], s2 = squares[2];
            const int below1 = s1 > s0;
            const int below2 = (s2 > s0) + (s2 > s1);
            if (offDiagonal(s0) != 0)
                index = (static_cast<std::uint64_t>(ENCODING.triangle[s0]) * 63 + (s1 - below1)) * 62 + (s2 - below2);
            else if (offDiagonal(s1) != 0)
                index = (6 * 63 + static_cast<std::uint64_t>(rankOf(s0)) * 28 + ENCODING.belowDiagonal[s1]) * 62 +
                        (s2 - below2);
            else if (offDiagonal(s2) != 0)
                index = 6 * 63 * 62 + 4 * 28 * 62 + static_cast<std::uint64_t>(rankOf(s0)) * 7 * 28 +
                        (rankOf(s1) - below1) * 28 + ENCODING.belowDiagonal[s2];
            else
                index = 6 * 63 * 62 + 4 * 28 * 62 + 4 * 7 * 28 + static_cast<std::uint64_t>(rankOf(s0)) * 7 * 6 +
                        (rankOf(s1) - below1) * 6 + (rankOf(s2) - below2);
        } else {
            index = static_cast<std::uint64_t>(ENCODING.kingPair[ENCODING.triangle[squares[0]]][squares[1]]);
        }
    }
    index *= sub.groupFactor[0];

    // The other groups: each a set of squares, numbered by combinations of
    // the squares the earlier groups leave free.
    int groupStart = sub.groupLength[0];
    bool otherPawns = table.hasPawns() && table.otherPawns() > 0;
    for (int group = 1; sub.groupLength[group] != 0; ++group) {
        const int length = sub.groupLength[group];
        if (groupStart + length > size) return IndexResult::NotCovered;
        std::sort(squares.begin() + groupStart, squares.begin() + groupStart + length);
        std::uint64_t digit = 0;
        for (int i = 0; i < length; ++i) {
            const int square = squares[groupStart + i];
            int earlierBelow = 0;
            for (int j = 0; j < groupStart; ++j) earlierBelow += squares[j] < square;
            const int free = square - earlierBelow - (otherPawns ? 8 : 0);
            if (free < 0) return IndexResult::NotCovered;
            digit += ENCODING.binomial[i + 1][free];
        }
        otherPawns = false;
        index += digit * sub.groupFactor[group];
        groupStart += length;
    }
    out.sub = &sub;
    out.index = index;
    return IndexResult::Found;
}

}  // namespace syzygy
