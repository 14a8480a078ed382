// Perft with bulk counting: a node one ply above the leaves counts its legal
// moves instead of making each of them. The legality test there answers
// exactly what making the move and asking leftKingInCheck would answer, so the
// counts are those of the plain recursion (kept below as the reference).
#include "search/perft.h"

#include <array>

#include "board/attack.h"
#include "board/draw.h"

namespace {

// Common steps of a node: false when it counts nothing (illegal position,
// insufficient material, no room, no moves); otherwise its list is generated.
bool prepareNode(Game& game, MoveGenerator& generator, PlyRecord& n, Square& checker) {
    if (!game.hasRoomForPly()) return false;
    checker = 0;
    setCheckFlags(n, checker);
    bool hasMoves = false;
    generator.generateMoves(n, MoveSelection::AllMoves, checker, hasMoves);
    return hasMoves;
}

// The own pieces that stand alone between the king and an enemy slider on
// its line, with the step from the king towards that slider.
struct Pins {
    int count = 0;
    std::array<Square, 8> squares{};
    std::array<std::int8_t, 8> directions{};

    int directionOf(Square s) const {
        for (int i = 0; i < count; ++i) {
            if (squares[i] == s) return directions[i];
        }
        return 0;
    }
};

// Walks from the enemy sliders rather than from the king: most of them share
// no line with the king, and the relation table tells that at once.
Pins findPins(const Board& board, Colour side, Square king) {
    Pins pins;
    const Colour enemy = opponentOf(side);
    for (const Square s : board.pieceLists[enemy].slots) {
        if (s == 0) continue;
        const PieceType type = board.squares[s].pieceType;
        const int d = relation(king, s);
        const int ad = d < 0 ? -d : d;
        if (!(isOrthogonalOffset[ad] ? slidesOrthogonally[type] : isDiagonalOffset[ad] && slidesDiagonally[type])) {
            continue;
        }
        int t = king + d;
        while (board.isEmpty(t)) t += d;
        if (t == s || board.squares[t].colour != side) continue;
        int u = t + d;
        while (board.isEmpty(u)) u += d;
        if (u == s) {
            pins.squares[pins.count] = static_cast<Square>(t);
            pins.directions[pins.count] = static_cast<std::int8_t>(d);
            ++pins.count;
        }
    }
    return pins;
}

// Is the king's step to `to` safe once the king has left its square? Only
// asked in check, where the king may not retreat along the checking line.
bool kingStepIsSafe(Board& board, Square king, Square to, Colour enemy) {
    const SquareRecord saved = board.squares[king];
    board.squares[king].colour = EMPTY;
    board.squares[king].pieceType = NO_PIECE;
    const bool safe = !isAttacked(board, to, enemy);
    board.squares[king] = saved;
    return safe;
}

std::uint64_t countLegalMoves(Game& game, PlyRecord& n) {
    Board& board = game.board;
    const Colour side = n.sideToMove;
    const Square king = board.kingSquare(side);
    const int total = n.moveCount;
    if (king == 0) return static_cast<std::uint64_t>(total);  // nothing to leave in check
    const Pins pins = findPins(board, side, king);
    const bool inCheck = n.inCheck();
    std::uint64_t legal = 0;
    for (const Move* m = n.listStart; m != n.listEnd; ++m) {
        if (m->from == king) {
            legal += !inCheck || kingStepIsSafe(board, king, m->to, n.opponent);
        } else if (m->epPawnSquare != 0) {
            // En passant empties two squares of one rank: try it.
            game.makeMove(*m);
            legal += !leftKingInCheck(game.current());
            game.takeBack();
        } else if (const int pin = pins.count != 0 ? pins.directionOf(m->from) : 0; pin != 0) {
            legal += relation(king, m->to) == pin;
        } else {
            ++legal;  // evasions already answer the check; free pieces expose nothing
        }
    }
    return legal;
}

}  // namespace

void PerftCache::clear() {
    for (std::size_t i = 0; i < ENTRIES; ++i) entries_[i] = Entry{};
}

bool PerftCache::probe(std::uint64_t key, int depth, std::uint64_t& count) const {
    const Entry& e = slot(key);
    if (e.key != key || e.depth != depth) return false;
    count = e.count;
    return true;
}

void PerftCache::store(std::uint64_t key, int depth, std::uint64_t count) {
    Entry& e = slot(key);
    e.key = key;
    e.depth = depth;
    e.count = count;
}

std::uint64_t perft(Game& game, MoveGenerator& generator, int depth, PerftCache* cache) {
    PlyRecord& n = game.current();
    if (leftKingInCheck(n)) return 0;
    if (depth == 0) return 1;
    if (isInsufficientMaterial(n)) return 0;
    std::uint64_t sum = 0;
    if (depth >= 2 && cache != nullptr && cache->probe(n.key, depth, sum)) return sum;
    Square checker = 0;
    if (!prepareNode(game, generator, n, checker)) return 0;
    if (depth == 1) return countLegalMoves(game, n);
    for (Move* m = n.listStart; m != n.listEnd; ++m) {
        game.makeMove(*m);
        m->flags |= MOVE_DONE;
        sum += perft(game, generator, depth - 1, cache);
        game.takeBack();
    }
    if (cache != nullptr) cache->store(n.key, depth, sum);
    return sum;
}

std::uint64_t perftByMaking(Game& game, MoveGenerator& generator, int depth) {
    PlyRecord& n = game.current();
    if (leftKingInCheck(n)) return 0;
    if (depth == 0) return 1;
    if (isInsufficientMaterial(n)) return 0;
    Square checker = 0;
    if (!prepareNode(game, generator, n, checker)) return 0;
    std::uint64_t sum = 0;
    int children = 0;
    for (Move* m = n.listStart; m != n.listEnd; ++m) {
        game.makeMove(*m);
        m->flags |= MOVE_DONE;
        const std::uint64_t r = perftByMaking(game, generator, depth - 1);
        if (r > 0) {
            ++children;
            sum += r;
        }
        game.takeBack();
    }
    return children == 0 ? 0 : sum;
}

int maxPerftDepth(const Game& game) {
    int depth = 0;
    while (game.hasRoomForPlies(depth + 1)) ++depth;
    return depth;
}
