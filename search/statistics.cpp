/*
 * Turns the search counters into text on standard output and resets them. Elapsed times are in
 * centiseconds, and both speed lines get their rate from nodesPerSecond. Printing changes no
 * counter; clear alone does.
 */
#include "search/statistics.h"

#include <cstdio>

void SearchStatistics::clear() {
    // Saved first because the assignment below puts every field back to its default, these two
    // included.
    const bool keepPost = post;
    const bool keepQuiet = quiet;
    *this = SearchStatistics{};
    post = keepPost;
    quiet = keepQuiet;
}

std::uint64_t nodesPerSecond(std::uint64_t nodes, std::uint32_t elapsed) {
    // Multiplying first keeps precision: 500 nodes in 40 centiseconds give 50000 / 40 = 1250 a
    // second.
    return elapsed == 0 ? 0 : nodes * 100 / elapsed;
}

void SearchStatistics::printThinkingLine(int d, char mark, int score, std::uint32_t elapsed, const char* pv) const {
    std::printf("%2d%c %4d %6ld %16lld %s\n", d, mark, score, static_cast<long>(elapsed), static_cast<long long>(nodes),
                pv);
    // Flushed so that a program reading through a pipe, where stdout is normally block-buffered,
    // gets the line at once.
    std::fflush(stdout);
}

void SearchStatistics::printStatisticsLines(std::uint32_t elapsed, std::uint64_t hashUseMilliPercent) const {
    const auto nps = static_cast<std::int32_t>(nodesPerSecond(nodes, elapsed));
    // Minutes, seconds and hundredths: 12345 centiseconds print as 2:03.45.
    std::printf("info           %16lld [%4d:%2.02d.%2.02d] = %8ld nodes/sec.\n", static_cast<long long>(nodes),
                static_cast<int>(elapsed / 6000), static_cast<int>(elapsed / 100 % 60), static_cast<int>(elapsed % 100),
                static_cast<long>(nps));
    // The table use comes in thousandths of a percent, split to avoid floating point: 12045 prints
    // as 12.045%.
    std::printf(
        "info           full=%lld qNorm=%lld qChk=%lld cut=%lld (hashCut=%lld) ill=%lld draw=%lld mate=%lld "
        "hashHits=%lld hashColl=%lld hashUse=%d.%03d%%\n",
        static_cast<long long>(full), static_cast<long long>(qNorm), static_cast<long long>(qChk),
        static_cast<long long>(cut), static_cast<long long>(hashCut), static_cast<long long>(ill),
        static_cast<long long>(draw), static_cast<long long>(mate), static_cast<long long>(hashHits),
        static_cast<long long>(hashColl), static_cast<int>(hashUseMilliPercent / 1000),
        static_cast<int>(hashUseMilliPercent % 1000));
}

void SearchStatistics::printProgressLine(std::uint32_t elapsed) const {
    const auto nps = static_cast<std::int32_t>(nodesPerSecond(nodes, elapsed));
    std::printf("               %16lld [%4d:%2.02d] = %8ld nodes/sec.\n", static_cast<long long>(nodes),
                static_cast<int>(elapsed / 6000), static_cast<int>(elapsed / 100 % 60), static_cast<long>(nps));
}
