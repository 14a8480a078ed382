// King and pawn against king: a few fixed rules (the rule of the square, a
// blockading king, the rook-pawn corner, the key squares in front of the
// pawn) recognise the won and the drawn cases; a win scores 600, a draw 0,
// anything else keeps the material. A small term for the kings' distances to
// the pawn's path refines it, and the fifty-move counter pulls a large score
// toward zero.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "eval/trace.h"

namespace eval {

enum class KingPawnVerdict { Win, Draw, Material };

struct KingPawnEnding {
    Colour strong = WHITE;  // king and pawn
    Colour weak = BLACK;    // the lone king
    Square strongKing = 0;
    Square weakKing = 0;
    Square pawn = 0;
    Square queeningSquare = 0;
    bool strongToMove = false;
    std::int16_t materialLead = 0;  // material(strong) - material(weak)
};

// Is this king and one pawn against a lone king? Then strong and weak say who
// is who.
bool isKingPawnVsKing(const Board& board, Colour& strong, Colour& weak);

KingPawnEnding makeKingPawnEnding(const PlyRecord& ply, const Board& board, Colour strong, Colour weak);
KingPawnVerdict kingPawnRules(const KingPawnEnding& e);
// The verdict as a score for the side to move: +-600, 0 or the material.
std::int16_t verdictScore(KingPawnVerdict v, const KingPawnEnding& e);
// The kings' race to the square in front of the pawn, side to move's view.
std::int16_t kingPawnPosition(const KingPawnEnding& e);
// Pulls a score beyond +-150 toward zero by half a point per ply of the
// fifty-move counter, at most FIFTY_MOVE_MAX_PULL.
std::int16_t fiftyMoveScale(std::int16_t score, std::uint8_t fiftyCounter);

// The whole evaluation of the ending, side to move's view; the sink hears
// the material, the verdict's change to it, the race and the pull.
template <typename Sink>
std::int16_t evaluateKingPawnVsKing(const PlyRecord& ply, const Board& board, int alpha, int beta, Colour strong,
                                    Colour weak, Sink& sink);
inline std::int16_t evaluateKingPawnVsKing(const PlyRecord& ply, const Board& board, int alpha, int beta, Colour strong,
                                           Colour weak) {
    NoTrace none;
    return evaluateKingPawnVsKing(ply, board, alpha, beta, strong, weak, none);
}

}  // namespace eval
