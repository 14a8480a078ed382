// `go`: the engine's thinking with its listener (input while thinking, the
// info lines, the end of a search that runs until `stop`), the best move,
// and `go perft`.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

#include "board/keys.h"
#include "board/notation.h"
#include "engine/core/numbers.h"
#include "engine/uci/uci.h"
#include "engine/uci/wdl.h"
#include "movegen/legal_moves.h"

namespace {

constexpr std::uint64_t HASH_PERMILL_DIVISOR = 100;  // thousandths of a percent to permill
constexpr const char* NO_MOVE_TEXT = "0000";
// The root moves are named as they are searched only once the search has run
// this long (centiseconds), to keep fast games quiet.
constexpr std::uint32_t CURRENT_MOVE_DELAY = 100;
// The search for a first iteration's move when the clock has nothing left.
constexpr std::int64_t SPENT_CLOCK_DEPTH = 1;

std::int64_t& whiteTime(GoLimits& limits) { return limits.time[WHITE]; }
std::int64_t& blackTime(GoLimits& limits) { return limits.time[BLACK]; }
std::int64_t& whiteIncrement(GoLimits& limits) { return limits.increment[WHITE]; }
std::int64_t& blackIncrement(GoLimits& limits) { return limits.increment[BLACK]; }
std::int64_t& movesToGo(GoLimits& limits) { return limits.movesToGo; }
std::int64_t& depth(GoLimits& limits) { return limits.depth; }
std::int64_t& nodes(GoLimits& limits) { return limits.nodes; }
std::int64_t& moveTime(GoLimits& limits) { return limits.moveTime; }
std::int64_t& perftDepth(GoLimits& limits) { return limits.perftDepth; }
std::int64_t& mate(GoLimits& limits) { return limits.mate; }

// The words of `go` that take a number, with the largest value each can mean.
struct LimitWord {
    const char* name;
    std::int64_t& (*field)(GoLimits&);
    std::int64_t largest;
};
constexpr std::int64_t LARGEST_COUNT = std::numeric_limits<std::int64_t>::max();
constexpr LimitWord LIMIT_WORDS[] = {
    {"wtime", whiteTime, LARGEST_TIME_MS},     {"btime", blackTime, LARGEST_TIME_MS},
    {"winc", whiteIncrement, LARGEST_TIME_MS}, {"binc", blackIncrement, LARGEST_TIME_MS},
    {"movestogo", movesToGo, LONGEST_HORIZON}, {"depth", depth, MAX_SEARCH_DEPTH},
    {"nodes", nodes, LARGEST_COUNT},           {"movetime", moveTime, LARGEST_TIME_MS},
    {"perft", perftDepth, LARGEST_COUNT},      {"mate", mate, MAX_SEARCH_DEPTH},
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
    if (word != nullptr && readWholeNumber(word, value)) {
        limit.field(limits) = std::min(value, limit.largest);
        return;
    }
    std::printf("info string go %s needs a whole number of 0 or more; ignored\n", limit.name);
    std::fflush(stdout);
}

bool countsPerft(WordCursor& words) {
    while (const char* word = words.next()) {
        if (std::strcmp(word, "perft") == 0) return true;
    }
    return false;
}

}  // namespace

void UciEngine::cmdGo(WordCursor& words) {
    const GoLimits limits = readGoLimits(words);
    if (limits.perftDepth >= 0) {
        perft(limits.perftDepth);
        return;
    }
    // Analysis (a search until `stop`, or any search in analyse mode), a
    // ponder search and a search among chosen moves want the search's lines,
    // not a book move.
    const bool bookMayAnswer =
        !analyseMode_ && !limits.runsUntilStop(game_.current().sideToMove) && !limits.ponder && searchMoveCount_ == 0;
    think(limits, ownBook_ && bookMayAnswer);
}

// The words after `searchmoves` up to the next keyword are its moves. Other
// words (unknown ones, the values of no keyword) are passed over.
GoLimits UciEngine::readGoLimits(WordCursor& words) {
    GoLimits limits;
    limits.moveOverhead = moveOverheadMs_;
    searchMoveCount_ = 0;
    bool readingMoves = false;
    while (const char* word = words.next()) {
        const LimitWord* limit = findLimitWord(word);
        const bool isKeyword = limit != nullptr || std::strcmp(word, "infinite") == 0 ||
                               std::strcmp(word, "ponder") == 0 || std::strcmp(word, "searchmoves") == 0;
        if (readingMoves && !isKeyword) {
            addSearchMove(word);
            continue;
        }
        readingMoves = std::strcmp(word, "searchmoves") == 0;
        if (limit != nullptr) {
            readLimit(words, *limit, limits);
        } else if (std::strcmp(word, "infinite") == 0) {
            limits.infinite = true;
        } else if (std::strcmp(word, "ponder") == 0) {
            limits.ponder = true;
        }
    }
    return limits;
}

// A legal move not yet chosen is kept; any other word is passed over. None
// kept leaves every move to the search.
void UciEngine::addSearchMove(const char* text) {
    const Move m = engine_.findLegalMove(text, castling());
    if (m.isEmpty() || searchMoveCount_ == MAX_MOVES_PER_POSITION) return;
    const Move* begin = searchMoves_.data();
    const Move* end = begin + searchMoveCount_;
    if (std::none_of(begin, end, [&m](const Move& c) { return c.sameIdentity(m); })) {
        searchMoves_[static_cast<std::size_t>(searchMoveCount_++)] = m;
    }
}

void UciEngine::think(const GoLimits& limits, bool mayPlayBook) {
    // The search needs a record beyond the root; so does any move.
    if (!game_.hasRoomForPly()) {
        std::printf("info string the game record is full\n");
        sendBestMove(Move{});
        return;
    }
    limits_ = limits;
    pondering_ = limits.ponder;
    stopRequested_ = false;
    // Lines waiting since before this `go` are looked at during it too.
    linesUnseen_ = true;
    ThinkRequest request;
    request.mayPlayBook = mayPlayBook;
    request.limits = searchLimits(limits);
    wdlMaterial_ = wdlMaterial(game_.board);
    // Each `go` counts its time from 0.
    engine_.resetThinkingTime();
    const ThinkResult result = engine_.think(request, *this);
    if (result.fromBook) {
        std::printf("info string book move %s\n", moveToText(game_, result.move, castling()));
        sendBestMove(result.move);
        return;
    }
    // The protocol wants the best move of such a search, and of a ponder
    // search before its ponderhit, only after `stop`.
    if (mustWaitForStop()) waitForStop();
    sendBestMove(result.move);
}

// The search's limits for this `go`: its depth (the first iteration's alone
// when nothing is left on the clock), nodes, time (a ponder search's from
// its ponderhit on), mate, lines and chosen root moves.
SearchLimits UciEngine::searchLimits(const GoLimits& limits) const {
    const Colour side = game_.current().sideToMove;
    SearchLimits search;
    std::int64_t depth = limits.depth >= 0 && limits.depth < MAX_SEARCH_DEPTH ? limits.depth : MAX_SEARCH_DEPTH;
    // With nothing left on the clock, a first iteration's move beats none.
    if (!limits.ponder && clockIsSpent(limits, side)) depth = std::min(depth, SPENT_CLOCK_DEPTH);
    search.depth = static_cast<std::uint16_t>(depth);
    search.nodes = limits.nodes >= 0 ? static_cast<std::uint64_t>(limits.nodes) : NO_NODE_LIMIT;
    search.hardTime = searchTimeLimit(limits, side);
    search.mate = limits.mate > 0 ? static_cast<int>(limits.mate) : 0;
    search.lines = static_cast<int>(lines_);
    search.infinite = limits.infinite;
    search.ponder = limits.ponder;
    std::copy_n(searchMoves_.begin(), searchMoveCount_, search.rootMoves.begin());
    search.rootMoveCount = searchMoveCount_;
    return search;
}

bool UciEngine::mustWaitForStop() const {
    return !stopRequested_ && (pondering_ || limits_.runsUntilStop(game_.current().sideToMove));
}

void UciEngine::waitForStop() {
    for (;;) {
        serveWaitingLines();
        if (!mustWaitForStop()) return;
        input_.waitForNews();
    }
}

// The lines for the running search, up to the next `go`. With its input gone
// no front end waits for the answer and no `stop` can come: the search ends
// now, whatever its limits, as it would on `quit`.
void UciEngine::serveWaitingLines() {
    linesUnseen_ = false;
    // Asked before the lines are looked at, so that none arriving meanwhile goes unseen.
    (void)input_.hasNews();
    if (input_.wasHeldBack()) {
        std::printf("info string more than %zu MB of input waiting; reading on as it is served\n",
                    MAX_WAITING_INPUT >> 20);
        std::fflush(stdout);
    }
    input_.scanLines([this](char* line) { return serveDuringSearch(line); });
    if (input_.ended()) stopRequested_ = true;
}

// isready, stop, ponderhit and quit are the running search's and served now;
// a `go` starts the lines of the next search, and other lines wait their turn.
// The line may be cut into words here: a kept line is served later from the
// queue's own copy.
InputQueue::LineFate UciEngine::serveDuringSearch(char* line) {
    using Fate = InputQueue::LineFate;
    if (quit_) return Fate::EndScan;
    WordCursor words(line);
    const char* command = words.next();
    if (command == nullptr) return Fate::Taken;
    // A perft count answers at once and waits for no `stop`: it is no search.
    if (std::strcmp(command, "go") == 0) return countsPerft(words) ? Fate::Kept : Fate::EndScan;
    if (std::strcmp(command, "isready") == 0) {
        std::printf("readyok\n");
        std::fflush(stdout);
        return Fate::Taken;
    }
    if (std::strcmp(command, "quit") == 0) {
        quit_ = true;
        stopRequested_ = true;
        return Fate::Taken;
    }
    if (std::strcmp(command, "stop") == 0) {
        stopRequested_ = true;
        return Fate::Taken;
    }
    if (std::strcmp(command, "ponderhit") == 0) {
        // The ponder search becomes the timed search for its clocks.
        if (pondering_) engine_.ponderhit();
        pondering_ = false;
        return Fate::Taken;
    }
    return Fate::Kept;
}

bool UciEngine::shouldStop(std::uint64_t) {
    if (linesUnseen_ || input_.hasNews()) serveWaitingLines();
    return stopRequested_;
}

void UciEngine::rootMoveImproved(const SearchReport& report) { sendInfo(report, false); }

void UciEngine::iterationCompleted(const SearchReport& report) { sendInfo(report, true); }

void UciEngine::rootMoveStarted(const Move& move, int number, std::uint32_t elapsed) {
    if (elapsed < CURRENT_MOVE_DELAY) return;
    std::printf("info currmove %s currmovenumber %d\n", moveToText(game_, move, castling()), number);
    std::fflush(stdout);
}

void UciEngine::sendInfo(const SearchReport& report, bool withHash) const {
    const UciScore score = toUciScore(report.score);
    const std::uint64_t ms = static_cast<std::uint64_t>(report.elapsed) * MS_PER_CENTISECOND;
    std::printf("info depth %d seldepth %d", report.depth, report.selDepth);
    if (report.line > 0) std::printf(" multipv %d", report.line);
    std::printf(" score %s %d", score.isMate ? "mate" : "cp", score.value);
    if (showWdl_) {
        const WinDrawLoss odds = winDrawLoss(report.score, wdlMaterial_);
        std::printf(" wdl %d %d %d", odds.win, odds.draw, odds.loss);
    }
    std::printf("%s time %" PRIu64 " nodes %" PRIu64 " nps %" PRIu64, report.bound == LOWER_BOUND ? " lowerbound" : "",
                ms, report.nodes, nodesPerSecond(report.nodes, report.elapsed));
    if (report.tbHits > 0) std::printf(" tbhits %" PRIu64, report.tbHits);
    if (withHash) std::printf(" hashfull %" PRIu64, report.hashUseMilliPercent / HASH_PERMILL_DIVISOR);
    if (report.pv != nullptr && !report.pv[0].isEmpty()) {
        std::printf(" pv%s\n", lineToText(game_, report.pv, castling()));
    } else {
        std::printf(" pv %s\n", moveToText(game_, report.bestMove, castling()));
    }
    std::fflush(stdout);
}

// A search that could not run leaves no move; any legal one is better than
// none while there is one.
void UciEngine::sendBestMove(Move best) {
    if (best.isEmpty()) best = findLegalMove([](const Move&) { return true; });
    if (best.isEmpty()) {
        std::printf("bestmove %s\n", NO_MOVE_TEXT);
        std::fflush(stdout);
        return;
    }
    const Move reply = engine_.expectedReply(best);
    LineWriter line(game_, castling());
    std::printf("bestmove %s", line.next(best));
    if (!reply.isEmpty()) std::printf(" ponder %s", line.next(reply));
    std::printf("\n");
    std::fflush(stdout);
}

// The first legal move of the current position for which `wanted` is true,
// as identity bytes; empty when there is none.
template <typename Wanted>
Move UciEngine::findLegalMove(Wanted wanted) {
    for (const Move& m : engine_.legalMoves()) {
        if (wanted(m)) return m;
    }
    return Move{};
}

void UciEngine::perft(std::int64_t depth) {
    if (depth > engine_.maxPerftDepth()) {
        std::printf("info string perft depth %" PRId64 " is deeper than the game record allows (%d)\n", depth,
                    engine_.maxPerftDepth());
        std::fflush(stdout);
        return;
    }
    // Each root move's count first, as other engines write it, so that two
    // engines' counts can be compared move by move; then the total.
    std::uint64_t count = 0;
    if (depth >= 1) {
        for (const Move& m : engine_.legalMoves()) {
            std::array<char, MOVE_TEXT_SIZE> text{};
            std::snprintf(text.data(), text.size(), "%s", moveToText(game_, m, castling()));
            game_.makeMove(m);
            const std::uint64_t below = depth == 1 ? 1 : engine_.perft(static_cast<int>(depth - 1));
            game_.takeBack();
            std::printf("%s: %" PRIu64 "\n", text.data(), below);
            count += below;
        }
        std::printf("\n");
    } else {
        count = engine_.perft(0);
    }
    std::printf("Nodes searched: %" PRIu64 "\n", count);
    std::fflush(stdout);
}
