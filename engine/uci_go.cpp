// `go`: the book, the search with its listener (input while thinking, the
// info lines, the end of a search that runs until `stop`), the best move,
// and `go perft`.
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

#include "board/notation.h"
#include "engine/numbers.h"
#include "engine/uci.h"
#include "movegen/legal_moves.h"

namespace {

constexpr std::uint64_t HASH_PERMILL_DIVISOR = 100;  // thousandths of a percent to permill
constexpr const char* NO_MOVE_TEXT = "0000";

std::int64_t& whiteTime(GoLimits& limits) { return limits.time[WHITE]; }
std::int64_t& blackTime(GoLimits& limits) { return limits.time[BLACK]; }
std::int64_t& whiteIncrement(GoLimits& limits) { return limits.increment[WHITE]; }
std::int64_t& blackIncrement(GoLimits& limits) { return limits.increment[BLACK]; }
std::int64_t& movesToGo(GoLimits& limits) { return limits.movesToGo; }
std::int64_t& depth(GoLimits& limits) { return limits.depth; }
std::int64_t& nodes(GoLimits& limits) { return limits.nodes; }
std::int64_t& moveTime(GoLimits& limits) { return limits.moveTime; }
std::int64_t& perftDepth(GoLimits& limits) { return limits.perftDepth; }

// The words of `go` that take a number, with the largest value each can mean.
struct LimitWord {
    const char* name;
    std::int64_t& (*field)(GoLimits&);
    std::int64_t largest;
};
constexpr std::int64_t LARGEST_COUNT = std::numeric_limits<std::int64_t>::max();
constexpr LimitWord LIMIT_WORDS[] = {
    {"wtime", whiteTime, LARGEST_TIME_MS},
    {"btime", blackTime, LARGEST_TIME_MS},
    {"winc", whiteIncrement, LARGEST_TIME_MS},
    {"binc", blackIncrement, LARGEST_TIME_MS},
    {"movestogo", movesToGo, LONGEST_HORIZON},
    {"depth", depth, MAX_SEARCH_DEPTH},
    {"nodes", nodes, LARGEST_COUNT},
    {"movetime", moveTime, LARGEST_TIME_MS},
    {"perft", perftDepth, LARGEST_COUNT},
};

const LimitWord* findLimitWord(const char* word) {
    for (const LimitWord& entry : LIMIT_WORDS) {
        if (std::strcmp(word, entry.name) == 0) return &entry;
    }
    return nullptr;
}

// A limit whose value is missing, not a number or negative is no limit at
// all: the front end is told, and the search runs as if the word had not
// come (never as a limit of 0 nor an unbounded count).
void readLimit(WordCursor& words, const LimitWord& limit, GoLimits& limits) {
    const char* word = startsLikeNumber(words.peek()) ? words.next() : nullptr;
    std::int64_t value = 0;
    if (word != nullptr && readLimitValue(word, limit.largest, value)) {
        limit.field(limits) = value;
        return;
    }
    std::printf("info string go %s needs a whole number of 0 or more; ignored\n", limit.name);
    std::fflush(stdout);
}

}  // namespace

void UciEngine::cmdGo(WordCursor& words) {
    const GoLimits limits = readGoLimits(words);
    if (limits.perftDepth >= 0) {
        perft(limits.perftDepth);
        return;
    }
    // Analysis (a search until `stop`) wants the search's lines, not a book move.
    if (ownBook_ && !limits.runsUntilStop(game_.current().sideToMove) && playBookMove()) return;
    search(limits);
}

// Words that are not keywords (the moves after `searchmoves`, `ponder`) are
// passed over.
GoLimits UciEngine::readGoLimits(WordCursor& words) {
    GoLimits limits;
    while (const char* word = words.next()) {
        if (const LimitWord* limit = findLimitWord(word)) {
            readLimit(words, *limit, limits);
        } else if (std::strcmp(word, "infinite") == 0) {
            limits.infinite = true;
        }
    }
    return limits;
}

// The book's choice, as the WinBoard front end plays it; its moves come from
// the position's generated list.
bool UciEngine::playBookMove() {
    const char* choice = book_.chooseMove();
    if (choice == nullptr) return false;
    std::printf("bestmove %s\n", choice);
    std::fflush(stdout);
    return true;
}

void UciEngine::search(const GoLimits& limits) {
    // The search needs a record beyond the root; so does any move.
    if (!game_.hasRoomForPly()) {
        std::printf("info string the game record is full\n");
        sendBestMove();
        return;
    }
    const Colour side = game_.current().sideToMove;
    const std::int64_t depth = limits.depth >= 0 && limits.depth < MAX_SEARCH_DEPTH ? limits.depth : MAX_SEARCH_DEPTH;
    nodeLimit_ = limits.nodes >= 0 ? static_cast<std::uint64_t>(limits.nodes) : NO_NODE_LIMIT;
    stopRequested_ = false;
    // Lines waiting since before this `go` are looked at during it too.
    input_.rewindScan();
    search_.setListener(this);
    clock_.reset();
    clock_.start();
    search_.findBestMove(static_cast<std::uint16_t>(depth), 0, searchTimeLimit(limits, side));
    clock_.stop();
    search_.setListener(nullptr);
    // The protocol wants the best move of such a search only after `stop`.
    if (limits.runsUntilStop(side)) waitForStop();
    sendBestMove();
}

void UciEngine::waitForStop() {
    for (;;) {
        input_.scanNewLines([this](char* line) { return serveDuringSearch(line); });
        if (stopRequested_ || input_.closed()) return;
        input_.readBlocking();
    }
}

// isready, stop and quit are served now; true removes the line.
bool UciEngine::serveDuringSearch(char* line) {
    WordCursor words(line);
    const char* command = words.next();
    if (command == nullptr) return true;
    if (std::strcmp(command, "isready") == 0) {
        std::printf("readyok\n");
        std::fflush(stdout);
        return true;
    }
    if (std::strcmp(command, "quit") == 0) {
        quit_ = true;
        stopRequested_ = true;
        return true;
    }
    if (std::strcmp(command, "stop") == 0) {
        stopRequested_ = true;
        return true;
    }
    return false;
}

bool UciEngine::shouldStop(std::uint64_t nodes) {
    if (nodes >= nodeLimit_) return true;
    input_.readAvailable();
    input_.scanNewLines([this](char* line) { return serveDuringSearch(line); });
    // With its input gone no front end waits for the answer and no `stop` can
    // come: the search ends now, whatever its limits, as it would on `quit`.
    if (input_.closed()) stopRequested_ = true;
    return stopRequested_;
}

void UciEngine::rootMoveImproved(const SearchReport& report) { sendInfo(report, false); }

void UciEngine::iterationCompleted(const SearchReport& report) { sendInfo(report, true); }

void UciEngine::sendInfo(const SearchReport& report, bool withHash) const {
    const UciScore score = toUciScore(report.score);
    const std::uint64_t ms = static_cast<std::uint64_t>(report.elapsed) * MS_PER_CENTISECOND;
    std::printf("info depth %d score %s %d%s time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64, report.depth,
                score.isMate ? "mate" : "cp", score.value, report.bound == LOWER_BOUND ? " lowerbound" : "", ms,
                report.nodes, nodesPerSecond(report.nodes, report.elapsed));
    if (withHash) std::printf(" hashfull %" PRIu64, report.hashUseMilliPercent / HASH_PERMILL_DIVISOR);
    if (report.pv[0] != '\0') {
        std::printf(" pv%s\n", report.pv);
    } else {
        std::printf(" pv %s\n", moveToText(search_.bestMove));
    }
    std::fflush(stdout);
}

void UciEngine::sendBestMove() {
    Move best = search_.bestMove;
    if (best.isEmpty()) best = firstLegalMove();
    std::printf("bestmove %s\n", best.isEmpty() ? NO_MOVE_TEXT : moveToText(best));
    std::fflush(stdout);
}

// A search that could not run leaves no move; any legal one is better than
// none while there is one.
Move UciEngine::firstLegalMove() {
    const LegalMoveList legal = legalMoves(game_, generator_);
    return legal.empty() ? Move{} : legal[0];
}

void UciEngine::perft(std::int64_t depth) {
    if (depth > search_.maxPerftDepth()) {
        std::printf("info string perft depth %" PRId64 " is deeper than the game record allows (%d)\n", depth,
                    search_.maxPerftDepth());
        std::fflush(stdout);
        return;
    }
    const std::uint64_t count = search_.perft(static_cast<std::uint16_t>(depth));
    std::printf("Nodes searched: %" PRIu64 "\n", count);
    std::fflush(stdout);
}
