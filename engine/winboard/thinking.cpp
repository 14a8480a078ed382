/*
 * Turns the search's reports into text on stdout while a search runs. The search calls in through
 * the listener methods, each of which first checks the post switch; those for root moves, passes
 * and iterations share one writer for the thinking line and differ in the mark they give it. Times
 * arrive in centiseconds and are split into minutes, seconds and hundredths only for the
 * statistics and progress lines.
 */
#include "engine/winboard/thinking.h"

#include <cstdio>

#include "board/notation.h"

namespace {

constexpr std::uint32_t CENTISECONDS_PER_MINUTE = 6000;
constexpr std::uint32_t CENTISECONDS_PER_SECOND = 100;
constexpr std::uint32_t SECONDS_PER_MINUTE = 60;
constexpr std::uint64_t MILLI_PERCENT_PER_PERCENT = 1000;

int minutes(std::uint32_t elapsed) { return static_cast<int>(elapsed / CENTISECONDS_PER_MINUTE); }
// For 12345 centiseconds this gives 123 % 60 = 3, and minutes() gives 2, so the clock reads 2:03
// with 45 hundredths left over.
int seconds(std::uint32_t elapsed) { return static_cast<int>(elapsed / CENTISECONDS_PER_SECOND % SECONDS_PER_MINUTE); }

}  // namespace

// "%2d%c %4d %6ld %16lld %s": depth, mark, score, centiseconds, nodes, line.
void ThinkingOutput::printThinkingLine(const SearchReport& report, char mark) const {
    // A report may come without a line of moves; it is still printed, with empty text at the end.
    const char* line = report.pv == nullptr ? "" : lineToText(game_, report.pv, STANDARD_CASTLING);
    std::printf("%2d%c %4d %6ld %16lld %s\n", report.depth, mark, report.score, static_cast<long>(report.elapsed),
                static_cast<long long>(report.nodes), line);
    std::fflush(stdout);
}

void ThinkingOutput::rootMoveImproved(const SearchReport& report) {
    // A lower bound means the true score may be higher still, which the plus sign tells the
    // reader.
    if (post) printThinkingLine(report, report.bound == LOWER_BOUND ? '+' : ' ');
}

// The pass's line, its speed over every thread and the main thread's
// counters; table use in thousandths of a percent.
void ThinkingOutput::passCompleted(const SearchReport& report, const SearchStatistics& s) {
    if (!post) return;
    printThinkingLine(report, '.');
    const std::uint32_t elapsed = report.elapsed;
    const auto nps = static_cast<std::int32_t>(nodesPerSecond(report.nodes, elapsed));
    std::printf("info           %16lld [%4d:%2.02d.%2.02d] = %8ld nodes/sec.\n", static_cast<long long>(report.nodes),
                minutes(elapsed), seconds(elapsed), static_cast<int>(elapsed % CENTISECONDS_PER_SECOND),
                static_cast<long>(nps));
    // The remainder is padded to three digits, so that 12045 prints as 12.045% and not as 12.45%.
    const std::uint64_t use = report.hashUseMilliPercent;
    std::printf(
        "info           full=%lld qNorm=%lld qChk=%lld cut=%lld (hashCut=%lld) ill=%lld draw=%lld mate=%lld "
        "hashHits=%lld hashColl=%lld hashUse=%d.%03d%%\n",
        static_cast<long long>(s.full), static_cast<long long>(s.qNorm), static_cast<long long>(s.qChk),
        static_cast<long long>(s.cut), static_cast<long long>(s.hashCut), static_cast<long long>(s.ill),
        static_cast<long long>(s.draw), static_cast<long long>(s.mate), static_cast<long long>(s.hashHits),
        static_cast<long long>(s.hashColl), static_cast<int>(use / MILLI_PERCENT_PER_PERCENT),
        static_cast<int>(use % MILLI_PERCENT_PER_PERCENT));
}

// A search of several lines reports each after its iteration; the best one
// is the thinking line.
void ThinkingOutput::iterationCompleted(const SearchReport& report) {
    if (post && report.line == 1) printThinkingLine(report, ' ');
}

void ThinkingOutput::nodesCounted(const SearchStatistics& s, std::uint32_t elapsed) {
    // Progress lines need both switches. They are not flushed here, so on a buffered stdout they
    // appear with the next thinking line.
    if (!post || !console) return;
    const auto nps = static_cast<std::int32_t>(nodesPerSecond(s.nodes, elapsed));
    std::printf("               %16lld [%4d:%2.02d] = %8ld nodes/sec.\n", static_cast<long long>(s.nodes),
                minutes(elapsed), seconds(elapsed), static_cast<long>(nps));
}
