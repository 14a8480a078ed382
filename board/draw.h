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

// Marks the current record n with the rule that holds. A repetition within
// `repetitionDistance` plies (the distance from the search root) is a draw at
// once; an older one needs the third occurrence, as in the game (distance 0).
bool checkDrawByRule(Game& game, PlyRecord& n, int repetitionDistance);
bool checkRepetition(Game& game, PlyRecord& n, int repetitionDistance);
// The most recent earlier record equal to n, or null; distance in plies.
const PlyRecord* findRepetition(const Game& game, const PlyRecord& n, int ply, int& distance);
bool isSamePosition(const PlyRecord& a, const PlyRecord& b);
bool isInsufficientMaterial(const PlyRecord& n);
inline bool isFiftyMoveDraw(const PlyRecord& n) { return n.fiftyCounter >= FIFTY_MOVE_PLIES; }
GameStatus gameStatus(const Game& game);
