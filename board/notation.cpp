#include "board/notation.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int MAX_MOVE_TEXT = 5;
constexpr int MAX_LINE_MOVES = 16;
constexpr char promotionLetters[] = "  nbrqk";

// Copies at most five characters of text, so that anything from the sixth on
// is ignored.
std::array<char, MAX_MOVE_TEXT + 1> cutMoveText(const char* text) {
    std::array<char, MAX_MOVE_TEXT + 1> cut{};
    for (int i = 0; i < MAX_MOVE_TEXT && text[i] != '\0'; ++i) cut[i] = text[i];
    return cut;
}

const Move* findMoveByText(const Game& game, const char* text, bool skipIllegal) {
    const auto cut = cutMoveText(text);
    const PlyRecord& ply = game.current();
    for (const Move* m = ply.listStart; m != ply.listEnd; ++m) {
        if (skipIllegal && (m->flags & MOVE_ILLEGAL)) continue;
        if (std::strcmp(moveToText(*m), cut.data()) == 0) return m;
    }
    return nullptr;
}

}  // namespace

std::array<char, 3> squareName(int s) {
    return {static_cast<char>('a' + fileOf(s) - 1), static_cast<char>('0' + rankOf(s)), '\0'};
}

const char* moveToText(const Move& m) {
    static char buffer[8];
    const auto from = squareName(m.from);
    const auto to = squareName(m.to);
    buffer[0] = from[0];
    buffer[1] = from[1];
    buffer[2] = to[0];
    buffer[3] = to[1];
    buffer[4] = m.promotion != 0 && m.promotion < sizeof promotionLetters ? promotionLetters[m.promotion] : '\0';
    buffer[5] = '\0';
    return buffer;
}

bool isLegalMoveText(const Game& game, const char* text) { return findMoveByText(game, text, true) != nullptr; }

bool makeMoveFromText(Game& game, const char* text) {
    const Move* m = findMoveByText(game, text, false);
    if (m == nullptr) return false;
    const Move chosen = *m;
    game.makeMove(chosen);
    return true;
}

const char* lineToText(const Move* cells) {
    static char buffer[MAX_LINE_MOVES * (MAX_MOVE_TEXT + 1) + 1];
    buffer[0] = '\0';
    std::size_t length = 0;
    for (int i = 0; i < MAX_LINE_MOVES && cells[i].from != 0; ++i) {
        const int written = std::snprintf(buffer + length, sizeof buffer - length, " %s", moveToText(cells[i]));
        if (written > 0) length += static_cast<std::size_t>(written);
    }
    return buffer;
}
