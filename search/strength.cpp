/*
 * Plays a limited level in three separate steps: a rating becomes one calibrated setting for the
 * coming move, a finished search's lines become one move, and a budget becomes a least thinking
 * time. Chance enters the first two through the caller's draw function, so the same draws give the
 * same choices.
 */
#include "search/strength.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int RANDOM_RANGE = 0x8000;  // draws are 15-bit numbers
constexpr std::uint32_t PERCENT = 100;

// The mask keeps the low 15 bits, so the result runs from 0 to 32767/32768 and never reaches 1.
double uniformDraw(int (*draw)()) { return static_cast<double>(draw() & (RANDOM_RANGE - 1)) / RANDOM_RANGE; }

// The weight of a line worse than the best by `loss` centipawns.
double lineWeight(int loss, const LevelSetting& level) {
    return std::exp2(-static_cast<double>(loss) / std::max(level.halvingCp, 1));
}

}  // namespace

void PlayingStrength::setElo(int elo) {
    limited_ = true;
    elo_ = clampToLevelRange(elo);
}

LevelSetting PlayingStrength::settingForMove(int (*draw)()) const {
    if (!limited_) return FULL_STRENGTH_SETTING;
    std::size_t upper = 1;
    while (upper + 1 < CALIBRATED_LEVELS.size() && CALIBRATED_LEVELS[upper].elo < elo_) ++upper;
    const CalibratedLevel& low = CALIBRATED_LEVELS[upper - 1];
    const CalibratedLevel& high = CALIBRATED_LEVELS[upper];
    // For 1250 the loop stops at 1470 with 1070 below it: (1250 - 1070) / 400 = 0.45, so the upper
    // setting is taken in about 45% of draws.
    const double towardHigh = static_cast<double>(elo_ - low.elo) / (high.elo - low.elo);
    return uniformDraw(draw) < towardHigh ? high.setting : low.setting;
}

Move chooseLevelMove(const Searcher& searcher, const LevelSetting& level, int (*draw)()) {
    const int count = std::min(searcher.completedLineCount(), level.lines);
    if (count < 2) return searcher.bestMove;
    const Searcher::RootLine* lines = searcher.completedLines();
    const int best = lines[0].score;
    std::array<double, MAX_SEARCH_LINES> weights{};
    double total = 0;
    int candidates = 0;
    // Stopping at the first line past the margin relies on lines ordered best first.
    while (candidates < count && best - lines[candidates].score <= level.marginCp) {
        weights[candidates] = lineWeight(best - lines[candidates].score, level);
        total += weights[candidates];
        ++candidates;
    }
    double pick = uniformDraw(draw) * total;
    for (int k = 0; k < candidates; ++k) {
        pick -= weights[k];
        if (pick < 0) return Move::fromIdentity(lines[k].pv[0].identity());
    }
    // Rounding in the subtractions can leave pick at zero or just above, so the best line stands
    // in.
    return Move::fromIdentity(lines[0].pv[0].identity());
}

std::uint32_t levelThinkingTime(std::uint32_t budget) {
    return static_cast<std::uint32_t>(std::uint64_t{budget} * LEVEL_THINKING_SHARE_PERCENT / PERCENT);
}
