// Choosing a book move: a continuation of the current position, at random,
// each weighted by the number of book positions first reached through it.
#include <cstring>

#include "board/notation.h"
#include "book/opening_book.h"
#include "book/weighted_draw.h"
#include "movegen/game_end.h"

// The book's moves are checked against the position's list, so the list must
// exist; the engine's loop has made it before its turn, but a fresh game or a
// position just reached has none yet.
bool OpeningBook::ensureMoveList() {
    PlyRecord& ply = game_.current();
    if (ply.listEnd != ply.listStart) return true;
    return !markEndOfGame(game_, generator_);
}

// A continuation is played only when its move (squares only, the book keeps
// no promotion piece) is a legal move of the position: announcing a move the
// engine cannot make would leave it to move for ever.
bool OpeningBook::isCandidate(const BookEntry& child) const {
    if (child.avoid) return false;
    std::array<char, 8> text{};
    std::strncpy(text.data(), moveToText(makeMoveRecord(child.from, child.to)), text.size() - 1);
    return isLegalMoveText(game_, text.data(), STANDARD_CASTLING);
}

std::uint32_t OpeningBook::drawBelow(std::uint32_t total) const { return ::drawBelow(total, draw_); }

const char* OpeningBook::chooseMove() {
    const BookEntry* entry = findPosition(game_.current());
    if (entry == nullptr || entry->firstChild == nullptr) return nullptr;
    if (!ensureMoveList()) return nullptr;

    std::uint32_t total = 0;
    for (const BookEntry* c = entry->firstChild; c != nullptr; c = c->nextSibling) {
        if (isCandidate(*c)) total += c->lineCount;
    }
    if (total == 0) return nullptr;

    const std::uint32_t r = drawBelow(total);
    std::uint32_t runningSum = 0;
    for (const BookEntry* c = entry->firstChild; c != nullptr; c = c->nextSibling) {
        if (!isCandidate(*c)) continue;
        runningSum += c->lineCount;
        if (r < runningSum) {
            std::strncpy(moveText_.data(), moveToText(makeMoveRecord(c->from, c->to)), moveText_.size() - 1);
            return moveText_.data();
        }
    }
    return nullptr;
}
