#include "board/attack.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <utility>

namespace {

// One side of isAttacked: the adjacent square by any piece that steps along
// the line kind, the squares beyond only by its sliders.
bool lineAttack(const Board& board, int s, Colour a, const std::int8_t (&directions)[4], const bool (&steps)[8],
                const bool (&slides)[8], bool hasSliders, Square& attacker) {
    for (const int d : directions) {
        int t = s + d;
        const SquareRecord* r = &board.squares[t];
        if (r->colour != EMPTY) {
            if (r->colour == a && steps[r->pieceType]) {
                attacker = static_cast<Square>(t);
                return true;
            }
            continue;
        }
        if (!hasSliders) continue;
        do {
            t += d;
            r = &board.squares[t];
        } while (r->colour == EMPTY);
        if (r->colour == a && slides[r->pieceType]) {
            attacker = static_cast<Square>(t);
            return true;
        }
    }
    return false;
}

std::uint8_t countMobility(const Board& board, int s, Colour a, const std::int8_t (&directions)[4]) {
    int n = 0;
    // The four rays one after the other, each with its step as a constant.
#pragma GCC unroll 4
    for (const int d : directions) {
        int t = s + d;
        while (board.squares[t].colour == EMPTY) {
            ++n;
            t += d;
        }
        if (board.squares[t].colour == a) ++n;
    }
    return static_cast<std::uint8_t>(n);
}

bool slidesAlong(int d, PieceType type) {
    const int ad = d < 0 ? -d : d;
    return isOrthogonalOffset[ad] ? slidesOrthogonally[type] : isDiagonalOffset[ad] && slidesDiagonally[type];
}

// Walks from `start` by d while empty; true when `wanted` is reached.
bool walkReaches(const Board& board, int start, int d, int wanted) {
    int t = start + d;
    while (t != wanted && board.squares[t].colour == EMPTY) t += d;
    return t == wanted;
}

// Did the move from F open a line from one of the mover's sliders to king K?
// `f` is the vacated square (or the square of a pawn taken en passant).
// The piece that just moved never counts here: a slider that retreats along
// the line it checks on gives one check, not two.
bool findLineOpenedThrough(const Board& board, Colour m, int kingSquare, int f, int movedTo, bool diagonalOnly,
                           int& count, Square& checker) {
    const int d = relation(kingSquare, f);
    const int ad = d < 0 ? -d : d;
    if (isOrthogonalOffset[ad]) {
        if (diagonalOnly || !board.hasOrthogonalSliders(m)) return false;
    } else if (isDiagonalOffset[ad]) {
        if (!board.hasDiagonalSliders(m)) return false;
    } else {
        return false;
    }
    int t = kingSquare + d;
    if (board.squares[t].colour != EMPTY) return false;
    bool passed = false;
    while (board.squares[t].colour == EMPTY) {
        if (t == f) passed = true;
        t += d;
    }
    if (!passed) return false;
    const SquareRecord& u = board.squares[t];
    if (t != movedTo && u.colour == m && slidesAlong(d, u.pieceType)) {
        ++count;
        checker = static_cast<Square>(t);
        return true;
    }
    return false;
}

// isAttacked along the one line from the king through `vacated`: the
// adjacent piece if it steps along the line, a farther one if it slides
// (and colour a has sliders of that kind at all).
bool lineOpensOnKing(const Board& board, int king, int vacated, Colour a) {
    const int d = relation(king, vacated);
    const int ad = d < 0 ? -d : d;
    const bool orthogonal = isOrthogonalOffset[ad];
    if (!orthogonal && !isDiagonalOffset[ad]) return false;
    int t = king + d;
    const SquareRecord* r = &board.squares[t];
    if (r->colour != EMPTY) return r->colour == a && (orthogonal ? stepsOrthogonally : stepsDiagonally)[r->pieceType];
    if (!(orthogonal ? board.hasOrthogonalSliders(a) : board.hasDiagonalSliders(a))) return false;
    do {
        t += d;
        r = &board.squares[t];
    } while (r->colour == EMPTY);
    return r->colour == a && (orthogonal ? slidesOrthogonally : slidesDiagonally)[r->pieceType];
}

// Kinds of offset as bits, by the absolute value of a relation entry, and
// the kinds each piece type moves along (none, P, N, B, R, Q, K, spare);
// pawns are tested apart.
constexpr std::uint8_t ORTHOGONAL_KIND = 1;
constexpr std::uint8_t DIAGONAL_KIND = 2;
constexpr std::uint8_t KNIGHT_KIND = 4;
constexpr std::array<std::uint8_t, 24> offsetKind = [] {
    std::array<std::uint8_t, 24> t{};
    for (int d = 0; d < 24; ++d) {
        if (isOrthogonalOffset[d]) t[d] = ORTHOGONAL_KIND;
        if (isDiagonalOffset[d]) t[d] = DIAGONAL_KIND;
        if (isKnightOffset[d]) t[d] = KNIGHT_KIND;
    }
    return t;
}();
constexpr std::uint8_t movesAlong[8] = {
    0, 0, KNIGHT_KIND, DIAGONAL_KIND, ORTHOGONAL_KIND, ORTHOGONAL_KIND | DIAGONAL_KIND, ORTHOGONAL_KIND | DIAGONAL_KIND,
    0};

// Does the piece of this type on p attack s? A knight's relation entry is
// its jump, a king's must be one step, a slider's line must be empty
// between the two squares.
bool reaches(const Board& board, int p, PieceType type, int s) {
    const int d = relation(p, s);
    const int ad = d < 0 ? -d : d;
    if ((offsetKind[ad] & movesAlong[type]) == 0) return false;
    if (!isSlider[type]) return p + d == s;
    for (int t = p + d; t != s; t += d) {
        if (!board.isEmpty(t)) return false;
    }
    return true;
}

// The same for a type known at compile time: the tables of the type are
// folded into the test.
template <PieceType type>
bool reachesAs(const Board& board, int p, int s) {
    const int d = relation(p, s);
    const int ad = d < 0 ? -d : d;
    if ((offsetKind[ad] & movesAlong[type]) == 0) return false;
    if constexpr (!isSlider[type]) {
        return p + d == s;
    } else {
        for (int t = p + d; t != s; t += d) {
            if (!board.isEmpty(t)) return false;
        }
        return true;
    }
}

}  // namespace

bool isAttacked(const Board& board, int s, Colour a) {
    for (const int offset : pawnCaptureOffsets[a]) {
        if (board.holds(s - offset, PAWN, a)) return true;
    }
    // The slots before the pawns' hold the pieces of their own type; the
    // pawns' slots are searched only for pieces beyond those (promoted ones).
    const PieceList& list = board.pieceLists[a];
    int left = list.total - list.counts[PAWN];
    // Each of those slots is asked with its type known at compile time.
    const auto reachedFrom = [&]<std::size_t slot>(std::integral_constant<std::size_t, slot>) {
        const Square p = list.slots[slot];
        if (p == 0) return false;
        --left;
        return reachesAs<SLOT_TYPES[slot]>(board, p, s);
    };
    const bool byOfficer = [&]<std::size_t... slot>(std::index_sequence<slot...>) {
        return (reachedFrom(std::integral_constant<std::size_t, slot>{}) || ...);
    }
    (std::make_index_sequence<FIRST_PAWN_SLOT>{});
    if (byOfficer) return true;
    for (int slot = FIRST_PAWN_SLOT; left > 0 && slot < PIECE_SLOTS; ++slot) {
        const Square p = list.slots[slot];
        if (p == 0) continue;
        const PieceType type = board.squares[p].pieceType;
        if (type == PAWN) continue;
        --left;
        if (reaches(board, p, type, s)) return true;
    }
    return false;
}

int findAttackers(const Board& board, int s, Colour a, Square* attackers) {
    int count = 0;
    for (int rank = 1; rank <= 8; ++rank) {
        for (int file = 1; file <= 8; ++file) {
            const Square p = squareOf(file, rank);
            if (board.squares[p].colour != a) continue;
            const PieceType type = board.squares[p].pieceType;
            const bool attacks = type == PAWN ? s - p == pawnCaptureOffsets[a][0] || s - p == pawnCaptureOffsets[a][1]
                                              : reaches(board, p, type, s);
            if (attacks) attackers[count++] = p;
        }
    }
    return count;
}

bool isAttacked(const Board& board, int s, Colour a, Square& attacker) {
    for (const int offset : pawnCaptureOffsets[a]) {
        if (board.holds(s - offset, PAWN, a)) {
            attacker = static_cast<Square>(s - offset);
            return true;
        }
    }
    if (board.count(a, KNIGHT) != 0) {
        for (const int offset : knightOffsets) {
            if (board.holds(s + offset, KNIGHT, a)) {
                attacker = static_cast<Square>(s + offset);
                return true;
            }
        }
    }
    return lineAttack(board, s, a, orthogonalDirections, stepsOrthogonally, slidesOrthogonally,
                      board.hasOrthogonalSliders(a), attacker) ||
           lineAttack(board, s, a, diagonalDirections, stepsDiagonally, slidesDiagonally, board.hasDiagonalSliders(a),
                      attacker);
}

bool leftKingInCheck(const PlyRecord& n) {
    const Board& board = *n.boardRef;
    const Square king = board.kingSquare(n.opponent);
    if (const PlyRecord* p = n.previous) {
        const Move& m = p->movePlayed;
        if (m.from == 0) return false;      // a null move exposes nothing
        if (p->castled != 0) return false;  // castling is made only when legal
        // A king move only goes to unattacked squares, so unless the mover was
        // in check only a line through the vacated square can open.
        if (!p->inCheck()) {
            if (!mayExposeKing(board, m.from, king, n.sideToMove)) return false;
            // Another piece moved: the king was safe, and only the lines
            // through the vacated squares can have changed.
            if (king != m.to && king != 0) {
                const bool attacked =
                    lineOpensOnKing(board, king, m.from, n.sideToMove) ||
                    (m.epPawnSquare != 0 && lineOpensOnKing(board, king, m.epPawnSquare, n.sideToMove));
                assert(attacked == isAttacked(board, king, n.sideToMove));
                return attacked;
            }
        }
    }
    if (king == 0) return false;
    return isAttacked(board, king, n.sideToMove);
}

bool findChecks(const Board& board, Colour k, const Move& m, std::uint8_t castled, int& count, Square& checker) {
    const Square king = board.kingSquare(k);
    const Colour mover = opponentOf(k);
    count = 0;
    checker = 0;
    if (king == 0) return false;
    if (m.to == 0) {
        if (isAttacked(board, king, mover, checker)) {
            count = 1;
            return true;
        }
        return false;
    }
    // Castling opens no line: everything between the outermost of king, rook
    // and their destinations was empty, and both now stand inside that span.
    // Only the rook can check, from its new square.
    if (castled != 0) {
        const Square rook = CASTLING_ROOK_TO[castlingIndex(castled)];
        if (isOrthogonalOffset[absRelation(rook, king)] && walkReaches(board, rook, relation(rook, king), king)) {
            count = 1;
            checker = rook;
        }
        return count == 1;
    }
    // Direct check by the piece that now stands on `to`.
    const PieceType p = board.squares[m.to].pieceType;
    bool direct = false;
    Square directChecker = m.to;
    switch (p) {
        case PAWN:
            direct = king == m.to + pawnCaptureOffsets[mover][0] || king == m.to + pawnCaptureOffsets[mover][1];
            break;
        case KNIGHT: direct = isKnightOffset[absRelation(m.to, king)]; break;
        case KING: break;
        default: {
            const int d = relation(m.to, king);
            if (d != 0 && slidesAlong(d, p)) direct = walkReaches(board, m.to, d, king);
            break;
        }
    }
    if (direct) {
        count = 1;
        checker = directChecker;
    }
    // Discovered check: a line from the king through the vacated square, unless
    // the piece moved one step along that very line.
    {
        const int d = relation(king, m.from);
        const int diff = static_cast<std::int8_t>(m.to - m.from);
        const int ad = d < 0 ? -d : d;
        const int adiff = diff < 0 ? -diff : diff;
        // Most vacated squares lie on no line through the king at all.
        const bool onLine = isOrthogonalOffset[ad] || isDiagonalOffset[ad];
        if (onLine && adiff != ad && findLineOpenedThrough(board, mover, king, m.from, m.to, false, count, checker)) {
            return true;
        }
    }
    if (m.epPawnSquare != 0 && findLineOpenedThrough(board, mover, king, m.epPawnSquare, m.to, true, count, checker)) {
        return true;
    }
    return count == 1;
}

bool setCheckFlags(PlyRecord& n, int& checkerCount, Square& checker) {
    const Move m = n.previous != nullptr ? n.previous->movePlayed : Move{};
    const std::uint8_t castled = n.previous != nullptr ? n.previous->castled : 0;
    findChecks(*n.boardRef, n.sideToMove, m, castled, checkerCount, checker);
    if (checkerCount >= 1) n.stateFlags |= IN_CHECK;
    if (checkerCount >= 2) n.stateFlags |= DOUBLE_CHECK;
    return checkerCount >= 1;
}

bool isPathClear(const Board& board, int from, int to, int step) {
    int s = from + step;
    if (s == to) return true;
    while (board.squares[s].colour == EMPTY) {
        s += step;
        if (s == to) return true;
    }
    return false;
}

std::uint8_t countDiagonalMobility(const Board& board, int s, Colour a) {
    return countMobility(board, s, a, diagonalDirections);
}

std::uint8_t countOrthogonalMobility(const Board& board, int s, Colour a) {
    return countMobility(board, s, a, orthogonalDirections);
}
