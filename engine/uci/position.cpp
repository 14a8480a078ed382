// `position`: a starting position and the moves played from it. The new
// position is built on the game itself; when its description or one of its
// moves is refused, the previous position is set up again from its own start
// and moves, so the game is never left half-changed.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/draw.h"
#include "board/notation.h"
#include "engine/uci/uci.h"

namespace {

constexpr std::size_t SHORTEST_MOVE_TEXT = 4;
constexpr std::size_t LONGEST_MOVE_TEXT = 5;
void reportRefusal(const char* reason) {
    std::printf("info string position refused: %s; the previous position stays\n", reason);
    std::fflush(stdout);
}

}  // namespace

void UciEngine::cmdPosition(WordCursor& words) {
    StartPosition next;
    char* firstMoveWord = nullptr;
    if (const char* error = readStart(words, next, firstMoveWord)) {
        reportRefusal(error);
        return;
    }
    // What is in place now, to come back to.
    const int previousPlies = game_.currentPly;
    for (int i = 0; i < previousPlies; ++i) savedMoves_[i] = game_.plies[i].movePlayed.identity();
    const PlyRecord previousStart = game_.plies[0];
    const CastlingSetup previousCastling = game_.board.castling;

    setUpStart(next);
    const char* error = nullptr;
    if (firstMoveWord != nullptr) {
        if (std::strcmp(firstMoveWord, "moves") != 0) {
            error = "expected \"moves\" after the starting position";
        } else {
            error = playMoves(words);
        }
    }
    if (error != nullptr) {
        restorePosition(start_, previousPlies);
        reportRefusal(error);
        return;
    }
    // The table's keys count from the starting position: a different start
    // makes them meaningless. Two Chess960 starts alike but for the rook a
    // right belongs to are different starts.
    const bool sameStart = isSamePosition(previousStart, game_.plies[0]) && previousCastling == game_.board.castling;
    start_ = next;
    if (!sameStart) engine_.renewTable();
}

// "startpos" or "fen" and its fields; afterStart receives the first word
// after them (normally "moves"), or null.
const char* UciEngine::readStart(WordCursor& words, StartPosition& start, char*& afterStart) {
    afterStart = nullptr;
    const char* kind = words.next();
    if (kind == nullptr) return "startpos or fen expected";
    if (std::strcmp(kind, "startpos") == 0) {
        start.initial = true;
        afterStart = words.next();
        return nullptr;
    }
    if (std::strcmp(kind, "fen") != 0) return "startpos or fen expected";
    const char* fields[FEN_FIELDS] = {};
    int count = 0;
    while (char* word = words.next()) {
        if (std::strcmp(word, "moves") == 0) {
            afterStart = word;
            break;
        }
        if (count == FEN_FIELDS) return "a position has at most six fields";
        fields[count++] = word;
    }
    start.initial = false;
    return readFen(fields, count, start.fen);
}

const char* UciEngine::playMoves(WordCursor& words) {
    while (const char* text = words.next()) {
        if (const char* error = playMoveText(text)) return error;
    }
    return nullptr;
}

// One move in coordinate notation, checked against the position's generated
// list and made on the game; refused when it leaves the own king in check.
const char* UciEngine::playMoveText(const char* text) {
    const std::size_t length = std::strlen(text);
    if (!game_.hasRoomForPly()) return "more moves than the game record holds";
    generator_.generateAllMoves(game_.current());
    bool made = false;
    if (length >= SHORTEST_MOVE_TEXT && length <= LONGEST_MOVE_TEXT) made = makeMoveFromText(game_, text, castling());
    if (made && leftKingInCheck(game_.current())) {
        game_.takeBack();
        made = false;
    }
    if (made) return nullptr;
    std::snprintf(refusal_.data(), refusal_.size(), "illegal move %.16s", text);
    return refusal_.data();
}

void UciEngine::setUpStart(const StartPosition& start) {
    if (start.initial) {
        game_.resetToStartPosition();
    } else {
        setUpFromFen(game_, start.fen);
    }
    KESTROVE_ASSERT_GAME_OK(game_);
}

// The start and the first `plies` saved moves, which were legal when first
// played.
void UciEngine::restorePosition(const StartPosition& start, int plies) {
    setUpStart(start);
    for (int i = 0; i < plies; ++i) game_.makeMove(Move::fromIdentity(savedMoves_[i]));
    KESTROVE_ASSERT_GAME_OK(game_);
}
