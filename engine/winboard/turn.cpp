// The engine's turn, the user's moves and the end-of-game check.
#include <array>
#include <cstdio>
#include <cstring>

#include "board/draw.h"
#include "board/notation.h"
#include "engine/winboard/output.h"
#include "engine/winboard/winboard.h"

namespace {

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
    if (!game().hasRoomForPly()) {
        setForceMode();
        sendError(NO_ROOM_FOR_MOVE, "the engine cannot move");
        return;
    }
    if (!thinkAndMove()) {
        // Nothing was played: stop rather than search the same position again.
        setForceMode();
        sendError("No legal move", "the engine cannot move");
    }
}

// The book's move, or a search's within the time control's budget; a move
// is announced only once it has been played. False when the search left no
// move to play. A resignation counts as done: the next pass reports it.
bool WinBoardEngine::thinkAndMove() {
    ThinkRequest request;
    request.mayPlayBook = bookEnabled_;
    request.limits.depth = maxDepth_;
    const ThinkResult result = engine_.think(request, thinking_, this);
    // Book and search try moves on the board: the console shows it again.
    boardChanged_ = true;
    if (!result.fromBook && shouldResign()) {
        game().resigned = 1;
        return true;
    }
    if (result.move.isEmpty()) return false;
    const MoveText text = copyMoveText(moveToText(game(), result.move, STANDARD_CASTLING));
    game().makeMove(result.move);
    sendMove(text.data());
    return true;
}

// The search's budget, traced at the console; a weakened level takes its
// thinking time from the same budget.
std::uint32_t WinBoardEngine::timeLimit() { return timeBudget(); }

// Once an end has been reported, no further end is (until `new`): a
// resignation then could never be reported, the engine would stay on move
// and resign again at every pass, for ever. Asked to play on, it plays on.
bool WinBoardEngine::shouldResign() const { return !gameOver_ && engine_.searchAdvisesResigning(); }

std::uint32_t WinBoardEngine::timeBudget() {
    const int plyCount = game().currentPly;
    if (!xboardMode_) {
        std::printf("nMovesPerTimeControl = %d\n", timeControl_.nMovesPerTimeControl);
        std::printf("baseTime = %ld\n", 100L * timeControl_.baseTime);
        std::printf("increment = %ld\n", 100L * timeControl_.increment);
    }
    const std::uint32_t used = engine_.thinkingTime();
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
    if (!isLegalMoveText(game(), token, STANDARD_CASTLING)) {
        sendError("Illegal move", token);
        return;
    }
    if (!game().hasRoomForPly()) {
        sendError(NO_ROOM_FOR_MOVE, token);
        return;
    }
    makeMoveFromText(game(), token, STANDARD_CASTLING);
    boardChanged_ = true;
}

bool WinBoardEngine::hasOneKingEach() const {
    return game().board.count(WHITE, KING) == 1 && game().board.count(BLACK, KING) == 1;
}

// Also generates the move list of the current position, against which the
// user's next move is tested.
void WinBoardEngine::checkEndOfGame() {
    if (!hasOneKingEach()) {
        setForceMode();
        sendError("Illegal position", "each side must have one king");
        return;
    }
    if (game().resigned == 0 && !engine_.checkEndOfGame()) return;
    const GameStatus status = gameStatus(game());
    if (status == GAME_ON) return;
    reportEnd(status);
    setForceMode();
    // An illegal position is reported again at every pass until it is mended.
    if (status != STATUS_ILLEGAL_POSITION) gameOver_ = true;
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
