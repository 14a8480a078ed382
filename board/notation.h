// Coordinate move notation, the only notation the engine reads or writes:
// from-square, to-square and a lower-case promotion letter (e7e8q). Input is
// never parsed square by square; a text is accepted when it equals the text
// of a move in the current ply's generated list.
//
// Castling is written as the front end's notation says, a parameter of every
// function below that writes or reads a move of a position: the king's step
// (e1g1) or the king taking its own rook (e1h1, b1a1 in Chess960). It is read
// in that form, and in the other too when the notation says so, whenever no
// other move has the same text.
#pragma once

#include <array>
#include <cstdint>

#include "board/game.h"
#include "board/move.h"

// How castling is written: the king's step to its destination (e1g1), or
// the king taking its own rook (e1h1), which Chess960 front ends want and
// which alone is unambiguous in every Chess960 start.
enum class CastlingForm : std::uint8_t { KING_STEP, KING_TAKES_ROOK };

// A front end's castling notation: the form it writes, and whether it reads
// the other form too. The king's step of standard chess is the move's own
// text (board/castling.h), always read; a notation that writes the king
// taking its rook reads both forms.
struct CastlingNotation {
    CastlingForm written = CastlingForm::KING_STEP;
    bool readsBothForms = false;
};

// Standard chess as WinBoard and the opening book write it: the king's step,
// and no other form read.
inline constexpr CastlingNotation STANDARD_CASTLING{};

// Room for a move's text ("e7e8q") and its NUL, with some to spare.
inline constexpr std::size_t MOVE_TEXT_SIZE = 8;

// "e4" and a terminating NUL.
std::array<char, 3> squareName(int s);

// The move's own squares, four or five characters, castling as it is stored
// (see board/castling.h). The text lives in a buffer the next call reuses.
const char* moveToText(const Move& m);

// Texts of the moves of a line from the game's current position, castling
// written in `notation`. It follows the kings and the castling rights
// along the line, which is all castling needs, so the moves are not made.
class LineWriter {
public:
    LineWriter(const Game& game, CastlingNotation notation);
    // The next move's text, in a buffer the next call of any text function
    // reuses.
    const char* next(const Move& m);

private:
    const CastlingSetup& setup_;
    CastlingForm written_;
    std::array<Square, 2> kings_;
    std::uint8_t rights_;
    Colour side_;
};

// The move's text as made from the game's current position.
const char* moveToText(const Game& game, const Move& m, CastlingNotation notation);

// Accepts at most the first five characters of text; passes over moves marked
// illegal.
bool isLegalMoveText(const Game& game, const char* text, CastlingNotation notation);

// Makes the first move of the current list whose text equals the first five
// characters of `text`; returns false (and changes nothing) when none does.
bool makeMoveFromText(Game& game, const char* text, CastlingNotation notation);

// The move of the current list (illegal ones included) that `text` names, or
// null.
const Move* findMoveByText(const Game& game, const char* text, CastlingNotation notation);

// " e2e4 e7e5 g1f3": up to 16 moves of a line from the game's current
// position, each preceded by a space, ending at the first empty cell. The
// text lives in a buffer the next call reuses.
const char* lineToText(const Game& game, const Move* cells, CastlingNotation notation);
