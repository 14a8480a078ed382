// Draws by rule: the fifty-move rule, insufficient material and repetition.
// Repetition compares positions (rank codes, side to move, castling rights,
// en-passant square), not keys.
#pragma once

#include "board/game.h"

// The fifty-move rule: a game is drawn once this many plies have passed
// without a capture or a pawn move. The rule's one home: the FEN reader, the
// evaluation and the tablebases count against it too.
inline constexpr int FIFTY_MOVE_PLIES = 100;

// Result codes of gameStatus, in the order they are tested.
enum GameStatus : int {
    GAME_ON = 0,
    STATUS_ILLEGAL_POSITION = 1,
    STATUS_CHECKMATE = 2,
    STATUS_STALEMATE = 3,
    STATUS_MATERIAL_DRAW = 4,
    STATUS_FIFTY_MOVE_DRAW = 5,
    STATUS_REPETITION_DRAW = 6,
    STATUS_RESIGNED = 7,
};

// A position can first repeat four plies later (each side moves out and back).
inline constexpr int MIN_REPETITION_DISTANCE = 4;
// Insufficient material needs both sides down to king and at most one minor.
inline constexpr int MAX_DRAWN_MATERIAL_PIECES = 2;

// Marks the current record n with the rule that holds. A repetition within
// `repetitionDistance` plies (the distance from the search root) is a draw at
// once; an older one needs the third occurrence, as in the game (distance 0).
bool checkDrawByRuleFully(Game& game, PlyRecord& n, int repetitionDistance);
// The search asks at every node, and most nodes follow a capture or a pawn
// move closely, with pieces left on the board: no rule can hold there, and
// the answer needs no call.
inline bool checkDrawByRule(Game& game, PlyRecord& n, int repetitionDistance) {
    const Board& b = *n.boardRef;
    if (n.fiftyCounter < MIN_REPETITION_DISTANCE && (b.pieceLists[WHITE].total > MAX_DRAWN_MATERIAL_PIECES ||
                                                     b.pieceLists[BLACK].total > MAX_DRAWN_MATERIAL_PIECES)) {
        return false;
    }
    return checkDrawByRuleFully(game, n, repetitionDistance);
}
bool checkRepetition(Game& game, PlyRecord& n, int repetitionDistance);
// The most recent earlier record equal to n, or null; distance in plies.
const PlyRecord* findRepetition(const Game& game, const PlyRecord& n, int ply, int& distance);
bool isSamePosition(const PlyRecord& a, const PlyRecord& b);
bool isInsufficientMaterial(const PlyRecord& n);
inline bool isFiftyMoveDraw(const PlyRecord& n) { return n.fiftyCounter >= FIFTY_MOVE_PLIES; }
GameStatus gameStatus(const Game& game);
