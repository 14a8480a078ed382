// The engine's turn, the user's moves and the end-of-game check.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "board/draw.h"
#include "board/keys.h"
#include "board/notation.h"
#include "engine/engine.h"
#include "engine/output.h"
#include "movegen/game_end.h"

namespace {

// The engine resigns when the position is this bad and the search found it
// worse still.
constexpr std::int16_t RESIGN_EVALUATION = -600;
constexpr std::size_t PROMOTION_LETTER = 4;
constexpr const char* NO_ROOM_FOR_MOVE = "No room for another move in the game record";

using MoveText = std::array<char, 8>;

MoveText copyMoveText(const char* text) {
    MoveText copy{};
    std::strncpy(copy.data(), text, copy.size() - 1);
    return copy;
}

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// Four or five characters: two squares and an optional promotion letter.
bool hasMoveForm(const char* token) {
    if (!isFileLetter(token[0]) || !isRankDigit(token[1]) || !isFileLetter(token[2]) || !isRankDigit(token[3])) {
        return false;
    }
    const char promotion = token[PROMOTION_LETTER];
    return promotion == '\0' || std::strchr("qrnb", promotion) != nullptr;
}

}  // namespace

void WinBoardEngine::handleEngineToMove() {
    // After a reported end the check no longer runs, yet `go` may follow an
    // edit that removed a king: the search needs both kings.
    if (!hasOneKingEach()) {
        setForceMode();
        sendError("Illegal position", "each side must have one king");
        return;
    }
    if (!game_->hasRoomForPly()) {
        setForceMode();
        sendError(NO_ROOM_FOR_MOVE, "the engine cannot move");
        return;
    }
    const std::uint32_t startTime = engineClock_.read();
    engineClock_.start();
    const bool mayPlayBook = bookEnabled_ && strength_.playsBookMoves();
    if (!(mayPlayBook && playBookMove()) && !searchAndMove(startTime)) {
        // Nothing was played: stop rather than search the same position again.
        setForceMode();
        sendError("No legal move", "the engine cannot move");
    }
    engineClock_.stop();
}

// A book move is announced only once it has been played.
bool WinBoardEngine::playBookMove() {
    const char* choice = book_->chooseMove();
    if (choice == nullptr) return false;
    const MoveText text = copyMoveText(choice);
    if (!makeMoveFromText(*game_, text.data())) return false;
    sendMove(text.data());
    return true;
}

// False when the search left no move to play. A resignation counts as done:
// the next pass reports it.
bool WinBoardEngine::searchAndMove(std::uint32_t startTime) {
    const std::uint32_t budget = timeBudget();
    const LevelSetting level = strength_.settingForMove(drawRandom15);
    search_->setLineCount(level.lines);
    search_->setNodeLimit(level.nodes);
    search_->findBestMove(std::min(maxDepth_, level.depth), startTime, budget);
    search_->setLineCount(1);
    search_->setNodeLimit(NO_NODE_LIMIT);
    if (shouldResign()) {
        game_->resigned = 1;
        return true;
    }
    const Move best = strength_.isLimited() ? chooseLevelMove(*search_, level, drawRandom15) : search_->bestMove;
    if (best.isEmpty()) return false;
    if (strength_.isLimited()) thinkAtLeast(startTime, levelThinkingTime(budget));
    const MoveText text = copyMoveText(moveToText(best));
    game_->makeMove(best);
    sendMove(text.data());
    return true;
}

// A weakened level that found its move early still takes a person's time
// over it. Input waits meanwhile, as it does during any search.
void WinBoardEngine::thinkAtLeast(std::uint32_t startTime, std::uint32_t thinkingTime) const {
    takeThinkingTime(
        thinkingTime, [&] { return engineClock_.read() - startTime; }, [] { return false; });
}

// Once an end has been reported, no further end is (until `new`): a
// resignation then could never be reported, the engine would stay on move
// and resign again at every pass, for ever. Asked to play on, it plays on.
// A weakened level plays on to the end, as the people it stands in for do
// against a machine.
bool WinBoardEngine::shouldResign() const {
    return resignEnabled_ && !strength_.isLimited() && !gameOver_ && search_->rootEval <= RESIGN_EVALUATION &&
           search_->rootScore < search_->rootEval;
}

std::uint32_t WinBoardEngine::timeBudget() {
    const int plyCount = game_->currentPly;
    if (!xboardMode_) {
        std::printf("nMovesPerTimeControl = %d\n", timeControl_.nMovesPerTimeControl);
        std::printf("baseTime = %ld\n", 100L * timeControl_.baseTime);
        std::printf("increment = %ld\n", 100L * timeControl_.increment);
    }
    const std::uint32_t used = engineClock_.read();
    if (!xboardMode_) std::printf("engineTime = %ld\n", static_cast<long>(used));
    remaining_ = remainingTime(allottedTime(timeControl_, plyCount), used);
    if (!xboardMode_) std::printf("remaining = %ld\n", static_cast<long>(remaining_));
    if (remaining_ == 0) return MIN_BUDGET_CENTISECONDS;
    movesToGo_ = countMovesToGo(timeControl_, plyCount);
    return budgetFromRemaining(timeControl_, remaining_, movesToGo_);
}

void WinBoardEngine::handleUserMove(const char* token, bool& recognized) {
    recognized = hasMoveForm(token);
    if (!recognized) return;
    if (!isLegalMoveText(*game_, token)) {
        sendError("Illegal move", token);
        return;
    }
    if (!game_->hasRoomForPly()) {
        sendError(NO_ROOM_FOR_MOVE, token);
        return;
    }
    makeMoveFromText(*game_, token);
}

bool WinBoardEngine::hasOneKingEach() const {
    return game_->board.count(WHITE, KING) == 1 && game_->board.count(BLACK, KING) == 1;
}

// Also generates the move list of the current position, against which the
// user's next move is tested.
void WinBoardEngine::checkEndOfGame() {
    if (!hasOneKingEach()) {
        setForceMode();
        sendError("Illegal position", "each side must have one king");
        return;
    }
    if (game_->resigned == 0 && !isEndOfGame()) return;
    const GameStatus status = gameStatus(*game_);
    if (status == GAME_ON) return;
    reportEnd(status);
    setForceMode();
    // An illegal position is reported again at every pass until it is mended.
    if (status != STATUS_ILLEGAL_POSITION) gameOver_ = true;
}

// The test makes and takes back moves to find a legal one; the board is as
// before, and the console should not show it again for that.
bool WinBoardEngine::isEndOfGame() {
    const std::uint8_t boardChanged = game_->boardChanged;
    MoveGenerator generator;
    const bool ended = markEndOfGame(*game_, generator);
    game_->boardChanged = boardChanged;
    return ended;
}

void WinBoardEngine::reportEnd(GameStatus status) {
    const bool whiteToMove = sideToMove() == WHITE;
    switch (status) {
        case STATUS_ILLEGAL_POSITION: sendError("Illegal position", "please create a legal one"); break;
        case STATUS_CHECKMATE:
            // The side to move is the one mated.
            sendResult(whiteToMove ? "0-1" : "1-0", whiteToMove ? "Black mates" : "White mates");
            break;
        case STATUS_STALEMATE: sendDraw("Stalemate"); break;
        case STATUS_MATERIAL_DRAW: sendDraw("Technical drawn"); break;
        case STATUS_FIFTY_MOVE_DRAW: sendDraw("Drawn by 50-moves rule"); break;
        case STATUS_REPETITION_DRAW: sendDraw("Drawn by threefold repetition"); break;
        case STATUS_RESIGNED:
            // The engine resigns on its own turn, so the side to move is its side.
            sendResult(whiteToMove ? "0-1" : "1-0", whiteToMove ? "White resigns" : "Black resigns");
            break;
        case GAME_ON: break;
    }
}
