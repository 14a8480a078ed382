// Coordinate move notation, the only notation the engine reads or writes:
// from-square, to-square and a lower-case promotion letter (e7e8q). Input is
// never parsed square by square; a text is accepted when it equals the text
// of a move in the current ply's generated list.
#pragma once

#include <array>

#include "board/game.h"
#include "board/move.h"

// "e4" and a terminating NUL.
std::array<char, 3> squareName(int s);

// Four or five characters. The text lives in a buffer the next call reuses.
const char* moveToText(const Move& m);

// Accepts at most the first five characters of text; passes over moves marked
// illegal.
bool isLegalMoveText(const Game& game, const char* text);

// Makes the first move of the current list whose text equals the first five
// characters of `text`; returns false (and changes nothing) when none does.
bool makeMoveFromText(Game& game, const char* text);

// " e2e4 e7e5 g1f3": up to 16 moves, each preceded by a space, ending at the
// first empty cell. The text lives in a buffer the next call reuses.
const char* lineToText(const Move* cells);
