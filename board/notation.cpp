/*
 * Writes moves as coordinate text, and recognises input by writing out the current ply's moves and
 * comparing. That list must therefore be generated before a text is looked up. Castling text
 * depends on the position, so LineWriter carries king squares, rights and side to move from one
 * move to the next. Single moves pass through one shared buffer, so a text has to be used or
 * copied before the next is written.
 */
#include "board/notation.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int MAX_MOVE_TEXT = 5;
constexpr int MAX_LINE_MOVES = 16;
// Indexed by piece type, with blanks for none and pawn. sizeof counts the NUL too, so type 7
// passes the test in writeMove and reads that NUL, which leaves a four-character text.
constexpr char promotionLetters[] = "  nbrqk";

char moveBuffer[8];

const char* writeMove(int from, int to, PieceType promotion) {
    const auto f = squareName(from);
    const auto t = squareName(to);
    moveBuffer[0] = f[0];
    moveBuffer[1] = f[1];
    moveBuffer[2] = t[0];
    moveBuffer[3] = t[1];
    moveBuffer[4] = promotion != 0 && promotion < sizeof promotionLetters ? promotionLetters[promotion] : '\0';
    moveBuffer[5] = '\0';
    return moveBuffer;
}

// Copies at most five characters of text, so that anything from the sixth on
// is ignored.
std::array<char, MAX_MOVE_TEXT + 1> cutMoveText(const char* text) {
    std::array<char, MAX_MOVE_TEXT + 1> cut{};
    for (int i = 0; i < MAX_MOVE_TEXT && text[i] != '\0'; ++i) cut[i] = text[i];
    return cut;
}

// The right a move of the current list castles with, else 0.
std::uint8_t castlingRightOf(const Game& game, const Move& m) {
    const PlyRecord& ply = game.current();
    if (ply.castlingRights == 0 || !game.board.holds(m.from, KING, ply.sideToMove)) return 0;
    return game.board.castling.rightOf(ply.sideToMove, m.from, m.to, ply.castlingRights);
}

bool sameText(const char* a, const std::array<char, MAX_MOVE_TEXT + 1>& b) { return std::strcmp(a, b.data()) == 0; }

const Move* findMove(const Game& game, const char* text, CastlingNotation notation, bool skipIllegal) {
    const auto cut = cutMoveText(text);
    const PlyRecord& ply = game.current();
    // A move's own text first, so that an ordinary king move is never read
    // as castling; then castling in either written form.
    for (const Move* m = ply.listStart; m != ply.listEnd; ++m) {
        if (skipIllegal && (m->flags & MOVE_ILLEGAL)) continue;
        if (sameText(moveToText(*m), cut)) return m;
    }
    if (!notation.readsBothForms && notation.written == CastlingForm::KING_STEP) return nullptr;
    for (const Move* m = ply.listStart; m != ply.listEnd; ++m) {
        if (skipIllegal && (m->flags & MOVE_ILLEGAL)) continue;
        const std::uint8_t right = castlingRightOf(game, *m);
        if (right == 0) continue;
        const int index = castlingIndex(right);
        // Each comparison is finished before the next writeMove overwrites the shared buffer. With
        // the king on e1 and its rook on h1, both e1g1 and e1h1 name the king-side castling move.
        if (sameText(writeMove(m->from, CASTLING_KING_TO[index], NO_PIECE), cut) ||
            sameText(writeMove(m->from, game.board.castling.rookFrom[index], NO_PIECE), cut)) {
            return m;
        }
    }
    return nullptr;
}

}  // namespace

std::array<char, 3> squareName(int s) {
    return {static_cast<char>('a' + fileOf(s) - 1), static_cast<char>('0' + rankOf(s)), '\0'};
}

const char* moveToText(const Move& m) { return writeMove(m.from, m.to, m.promotion); }

// Keeps a reference to the board's castling setup, so the game must outlive the writer; the rest
// is copied and changes as moves are written.
LineWriter::LineWriter(const Game& game, CastlingNotation notation)
    : setup_(game.board.castling),
      written_(notation.written),
      kings_{game.board.kingSquare(WHITE), game.board.kingSquare(BLACK)},
      rights_(game.current().castlingRights),
      side_(game.current().sideToMove) {}

const char* LineWriter::next(const Move& m) {
    const bool kingMove = m.from == kings_[side_] && m.from != 0;
    const std::uint8_t right = kingMove && rights_ != 0 ? setup_.rightOf(side_, m.from, m.to, rights_) : 0;
    const char* text = nullptr;
    if (right != 0) {
        const int index = castlingIndex(right);
        const Square kingTo = CASTLING_KING_TO[index];
        // A king that stays where it is cannot be written by its step.
        const bool takesRook = written_ == CastlingForm::KING_TAKES_ROOK || kingTo == m.from;
        text = writeMove(m.from, takesRook ? setup_.rookFrom[index] : kingTo, NO_PIECE);
        kings_[side_] = kingTo;
        // Each side owns two bits: for Black 3 << 2 = 12 is cleared, and White's low two stay.
        rights_ &= static_cast<std::uint8_t>(~(3u << (2 * side_)));
    } else {
        text = moveToText(m);
        if (kingMove) kings_[side_] = m.to;
        // Leaving a king's or rook's home gives up the mover's own rights; landing on a rook's
        // home takes the opponent's.
        rights_ &= static_cast<std::uint8_t>(~(setup_.rightsTouched[m.from] | setup_.rightsTouched[m.to]));
    }
    side_ = opponentOf(side_);
    return text;
}

const char* moveToText(const Game& game, const Move& m, CastlingNotation notation) {
    return LineWriter(game, notation).next(m);
}

const Move* findMoveByText(const Game& game, const char* text, CastlingNotation notation) {
    return findMove(game, text, notation, false);
}

bool isLegalMoveText(const Game& game, const char* text, CastlingNotation notation) {
    return findMove(game, text, notation, true) != nullptr;
}

bool makeMoveFromText(Game& game, const char* text, CastlingNotation notation) {
    const Move* m = findMove(game, text, notation, false);
    if (m == nullptr) return false;
    // Copied because m points into the game's own move list, and makeMove still reads its argument
    // after it has set up the next ply.
    const Move chosen = *m;
    game.makeMove(chosen);
    return true;
}

const char* lineToText(const Game& game, const Move* cells, CastlingNotation notation) {
    // Sixteen moves of a space and five characters, plus the NUL, make 97 bytes, so snprintf never
    // truncates and length stays inside the buffer.
    static char buffer[MAX_LINE_MOVES * (MAX_MOVE_TEXT + 1) + 1];
    buffer[0] = '\0';
    std::size_t length = 0;
    LineWriter writer(game, notation);
    for (int i = 0; i < MAX_LINE_MOVES && cells[i].from != 0; ++i) {
        const int written = std::snprintf(buffer + length, sizeof buffer - length, " %s", writer.next(cells[i]));
        if (written > 0) length += static_cast<std::size_t>(written);
    }
    return buffer;
}
