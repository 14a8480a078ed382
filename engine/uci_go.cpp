// `go`: the book, the search with its listener (input while thinking, the
// info lines, the end of a search that runs until `stop`), the best move,
// and `go perft`.
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/notation.h"
#include "engine/numbers.h"
#include "engine/uci.h"

namespace {

constexpr std::uint64_t MS_PER_CENTISECOND = 10;
constexpr std::uint64_t HASH_PERMILL_DIVISOR = 100;  // thousandths of a percent to permill
constexpr const char* NO_MOVE_TEXT = "0000";

std::int64_t readValue(WordCursor& words) {
    const char* word = words.next();
    return word == nullptr ? 0 : readNumber(word);
}

std::int64_t notNegative(std::int64_t value) { return value < 0 ? 0 : value; }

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
        if (std::strcmp(word, "wtime") == 0) {
            limits.time[WHITE] = notNegative(readValue(words));
        } else if (std::strcmp(word, "btime") == 0) {
            limits.time[BLACK] = notNegative(readValue(words));
        } else if (std::strcmp(word, "winc") == 0) {
            limits.increment[WHITE] = notNegative(readValue(words));
        } else if (std::strcmp(word, "binc") == 0) {
            limits.increment[BLACK] = notNegative(readValue(words));
        } else if (std::strcmp(word, "movestogo") == 0) {
            limits.movesToGo = notNegative(readValue(words));
        } else if (std::strcmp(word, "depth") == 0) {
            limits.depth = notNegative(readValue(words));
        } else if (std::strcmp(word, "nodes") == 0) {
            limits.nodes = notNegative(readValue(words));
        } else if (std::strcmp(word, "movetime") == 0) {
            limits.moveTime = notNegative(readValue(words));
        } else if (std::strcmp(word, "perft") == 0) {
            limits.perftDepth = notNegative(readValue(words));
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
    nodeLimit_ = limits.nodes >= 0 ? static_cast<std::uint64_t>(limits.nodes) : 0;
    stopRequested_ = false;
    stopOnClosedInput_ = limits.runsUntilStop(side);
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
    if (nodeLimit_ > 0 && nodes >= nodeLimit_) return true;
    input_.readAvailable();
    input_.scanNewLines([this](char* line) { return serveDuringSearch(line); });
    // With its input gone no `stop` can come; a search that waits for one ends.
    if (input_.closed() && stopOnClosedInput_) stopRequested_ = true;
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
    if (!game_.hasRoomForPly()) return Move{};
    PlyRecord& ply = game_.current();
    Square checker = 0;
    setCheckFlags(ply, checker);
    generator_.generateMoves(ply, true, checker);
    for (const Move* m = ply.listStart; m != ply.listEnd; ++m) {
        const Move candidate = *m;
        game_.makeMove(candidate);
        const bool legal = !leftKingInCheck(game_.current());
        game_.takeBack();
        if (legal) return Move::fromIdentity(candidate.identity());
    }
    return Move{};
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
