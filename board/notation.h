// Coordinate move notation, the only notation the engine reads or writes:
// from-square, to-square and a lower-case promotion letter (e7e8q). Input is
// never parsed square by square; a text is accepted when it equals the text
// of a move in the current ply's generated list.
//
// Castling is written as the game's castlingNotation says: the king's step
// (e1g1) or the king taking its own rook (e1h1, b1a1 in Chess960). It is read
// in that form, and in the other too when the game says so, whenever no other
// move has the same text.
#pragma once

#include <array>

#include "board/game.h"
#include "board/move.h"

// Room for a move's text ("e7e8q") and its NUL, with some to spare.
inline constexpr std::size_t MOVE_TEXT_SIZE = 8;

// "e4" and a terminating NUL.
std::array<char, 3> squareName(int s);

// The move's own squares, four or five characters, castling as it is stored
// (see board/castling.h). The text lives in a buffer the next call reuses.
const char* moveToText(const Move& m);

// Texts of the moves of a line from the game's current position, castling
// written as the game wants it. It follows the kings and the castling rights
// along the line, which is all castling needs, so the moves are not made.
class LineWriter {
public:
    explicit LineWriter(const Game& game);
    // The next move's text, in a buffer the next call of any text function
    // reuses.
    const char* next(const Move& m);

private:
    const CastlingSetup& setup_;
    CastlingNotation notation_;
    std::array<Square, 2> kings_;
    std::uint8_t rights_;
    Colour side_;
};

// The move's text as made from the game's current position.
const char* moveToText(const Game& game, const Move& m);

// Accepts at most the first five characters of text; passes over moves marked
// illegal.
bool isLegalMoveText(const Game& game, const char* text);

// Makes the first move of the current list whose text equals the first five
// characters of `text`; returns false (and changes nothing) when none does.
bool makeMoveFromText(Game& game, const char* text);

// The move of the current list (illegal ones included) that `text` names, or
// null.
const Move* findMoveByText(const Game& game, const char* text);

// " e2e4 e7e5 g1f3": up to 16 moves of a line from the game's current
// position, each preceded by a space, ending at the first empty cell. The
// text lives in a buffer the next call reuses.
const char* lineToText(const Game& game, const Move* cells);
