// Attack and check detection on the mailbox. Checks are found from the move
// that was made (the piece that moved, the line it opened, the diagonal an
// en-passant capture opened), never by scanning the board for attackers.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "board/move.h"

// Is s attacked by colour a? On true, attacker holds the first attacker
// found: pawns, knights, then orthogonal and diagonal lines.
bool isAttacked(const Board& board, int s, Colour a, Square& attacker);
// The same question when the attacker does not matter: a's pieces other
// than pawns are taken from its piece list and asked whether they reach s,
// which is cheaper than walking eight lines out from s.
bool isAttacked(const Board& board, int s, Colour a);

// Every piece of colour a that attacks s, in board order from a1 to h8,
// written to `attackers` (room for PIECE_SLOTS); their count.
int findAttackers(const Board& board, int s, Colour a, Square* attackers);

// Did the side that just moved into n leave its own king attacked?
bool leftKingInCheck(const PlyRecord& n);

// Marks n with IN_CHECK (and DOUBLE_CHECK) for the checks its side to move
// faces after the move that led to n; returns whether it is in check.
bool setCheckFlags(PlyRecord& n, int& checkerCount, Square& checker);
inline bool setCheckFlags(PlyRecord& n, Square& checker) {
    int count = 0;
    return setCheckFlags(n, count, checker);
}

// The checks colour k faces after move m (`castled`: the right it castled
// with, else 0); a null move (m.to == 0) is answered by an attack test.
bool findChecks(const Board& board, Colour k, const Move& m, std::uint8_t castled, int& count, Square& checker);

// Quick test: can vacating v uncover a line from an enemy slider to king K?
// Asked for nearly every move made, so it is inline.
inline bool mayExposeKing(const Board& board, int v, int kingSquare, Colour a) {
    const int d = absRelation(v, kingSquare);
    return (isOrthogonalOffset[d] && board.hasOrthogonalSliders(a)) ||
           (isDiagonalOffset[d] && board.hasDiagonalSliders(a));
}

// Every square strictly between from and to along step is empty.
bool isPathClear(const Board& board, int from, int to, int step);

// Empty squares along the four diagonal (orthogonal) rays from s, plus one
// for each ray that ends on a piece of colour a.
std::uint8_t countDiagonalMobility(const Board& board, int s, Colour a);
std::uint8_t countOrthogonalMobility(const Board& board, int s, Colour a);
