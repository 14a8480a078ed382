// Playing strength below full, for people: a level searches only so deep,
// ranks its best few root moves and may choose one a little worse than the
// best, the nearer to the best the likelier. It so misses deeper tactics and
// misjudges close positions as a weaker player does, while a move that drops
// material outright (worse than the best by more than the level's margin,
// which stays below a minor piece) is never chosen.
//
// Each level's rating was measured in engine matches (see the README's
// strength table); a rating between two levels plays each move at one of the
// two, the nearer one more often, so that its strength lies between theirs.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

#include "board/move.h"
#include "search/searcher.h"

struct LevelSetting {
    std::uint16_t depth = 0;              // iterations searched at most
    std::uint64_t nodes = NO_NODE_LIMIT;  // nodes searched at most (the last iteration cut short counts for nothing)
    int lines = 1;                        // root moves ranked with exact scores; 1 is the plain search
    int marginCp = 0;                     // a move worse than the best by more than this is never chosen
    int halvingCp = 1;                    // a move's chance halves for each this much it is worse than the best

    bool operator==(const LevelSetting&) const = default;
};

struct CalibratedLevel {
    LevelSetting setting;
    int elo = 0;
};

// A depth that leaves the front end's own depth limit in force.
inline constexpr std::uint16_t NO_LEVEL_DEPTH_LIMIT = 0xFFFF;
// The plain search: every iteration the clock allows, the best move.
inline constexpr LevelSetting FULL_STRENGTH_SETTING{NO_LEVEL_DEPTH_LIMIT, NO_NODE_LIMIT, 1, 0, 1};
// The weaker levels see only a few plies; the stronger ones search as deep as
// a budget of nodes takes them, which grades strength more finely.
inline constexpr std::uint64_t KILO_NODES = 1024;

// Weakest first; the last is full strength. The ratings were measured in
// matches at 40 moves in 5 s (tools/strength_calibration/), on the scale of
// the CCRL computer list with Fairy-Max at 1940; the README has the table.
inline constexpr std::array<CalibratedLevel, 7> CALIBRATED_LEVELS{{
    {{1, NO_NODE_LIMIT, 4, 150, 40}, 380},
    {{2, NO_NODE_LIMIT, 4, 120, 35}, 700},
    {{3, NO_NODE_LIMIT, 4, 90, 30}, 1070},
    {{NO_LEVEL_DEPTH_LIMIT, 4 * KILO_NODES, 1, 0, 1}, 1470},
    {{NO_LEVEL_DEPTH_LIMIT, 16 * KILO_NODES, 1, 0, 1}, 1650},
    {{NO_LEVEL_DEPTH_LIMIT, 64 * KILO_NODES, 1, 0, 1}, 1870},
    {FULL_STRENGTH_SETTING, 2080},
}};
inline constexpr int MIN_LEVEL_ELO = CALIBRATED_LEVELS.front().elo;
inline constexpr int MAX_LEVEL_ELO = CALIBRATED_LEVELS.back().elo;
// A requested rating moved into the calibrated range, as it is played.
inline int clampToLevelRange(std::int64_t elo) {
    return static_cast<int>(std::clamp<std::int64_t>(elo, MIN_LEVEL_ELO, MAX_LEVEL_ELO));
}
// The levels that play the plain search know the book's lines; the weaker
// ones, like players who have not studied openings, play their own moves
// from the first.
inline constexpr std::size_t FIRST_BOOK_LEVEL = 3;
inline constexpr int BOOK_MIN_ELO = CALIBRATED_LEVELS[FIRST_BOOK_LEVEL].elo;
// A weakened level thinks at least this share of its time budget, as a person
// would, even when its search is done sooner.
inline constexpr int LEVEL_THINKING_SHARE_PERCENT = 50;

class PlayingStrength {
public:
    // Full strength, the default.
    void setFullStrength() { limited_ = false; }
    // A rating within MIN_LEVEL_ELO..MAX_LEVEL_ELO; others are clamped.
    void setElo(int elo);
    bool isLimited() const { return limited_; }
    int elo() const { return elo_; }
    bool playsBookMoves() const { return !limited_ || elo_ >= BOOK_MIN_ELO; }
    // The setting for the coming move; at full strength the plain search,
    // without drawing a random number.
    LevelSetting settingForMove(int (*draw)()) const;

private:
    bool limited_ = false;
    int elo_ = MAX_LEVEL_ELO;
};

// The move a level plays after its search: the best move of a plain search,
// else one of the last completed iteration's lines within the margin, drawn
// by weight. Empty only when the search left no move.
Move chooseLevelMove(const Searcher& searcher, const LevelSetting& level, int (*draw)());

// How long a level thinks at least, in centiseconds, for a time budget.
std::uint32_t levelThinkingTime(std::uint32_t budget);

// How often a level taking its time looks at its clock (and input).
inline constexpr std::chrono::milliseconds THINKING_PAUSE_STEP{5};

// A level that found its move early takes its time: short sleeps until
// elapsed() (centiseconds) reaches thinkingTime or interrupted() is true.
template <typename Elapsed, typename Interrupted>
void takeThinkingTime(std::uint32_t thinkingTime, Elapsed elapsed, Interrupted interrupted) {
    while (elapsed() < thinkingTime && !interrupted()) std::this_thread::sleep_for(THINKING_PAUSE_STEP);
}
