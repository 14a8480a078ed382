// Playing strength for people: the rating's clamping and its split between
// two calibrated levels, and the weakest level's moves against full
// strength's on quiet positions: different, yet legal and never leaving
// material en prise that full strength keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "board/keys.h"
#include "board/notation.h"
#include "board/random.h"
#include "movegen/game_end.h"
#include "search/strength.h"
#include "support/position.h"
#include "support/search_limits.h"

namespace {

constexpr std::uint16_t TEST_HASH_MB = 1;
constexpr unsigned TEST_SEED = 1;
constexpr int DRAW_RANGE = 0x8000;
// Full strength's move is the best of this deep a search.
constexpr int FULL_STRENGTH_DEPTH = 5;
// A move is judged by a search of this depth after it, quiescence included:
// enough to see a piece taken and the recapture.
constexpr int JUDGING_DEPTH = 2;
// Losing more than this against full strength's move leaves a minor piece
// (or more) en prise.
constexpr int HANGING_LOSS = 250;

// Draws that return one fixed number, counting the calls.
int fixedDraw = 0;
int drawCalls = 0;
int drawFixed() {
    ++drawCalls;
    return fixedDraw;
}

TEST(PlayingStrength, ClampsTheRatingToTheCalibratedRange) {
    PlayingStrength strength;
    EXPECT_FALSE(strength.isLimited());
    struct Case {
        int asked;
        int played;
    };
    for (const Case c :
         {Case{0, MIN_LEVEL_ELO}, Case{MIN_LEVEL_ELO - 1, MIN_LEVEL_ELO}, Case{MIN_LEVEL_ELO, MIN_LEVEL_ELO},
          Case{MAX_LEVEL_ELO, MAX_LEVEL_ELO}, Case{MAX_LEVEL_ELO + 1, MAX_LEVEL_ELO}, Case{100000, MAX_LEVEL_ELO}}) {
        strength.setElo(c.asked);
        EXPECT_TRUE(strength.isLimited());
        EXPECT_EQ(strength.elo(), c.played) << c.asked;
    }
    strength.setFullStrength();
    EXPECT_FALSE(strength.isLimited());
}

// Full strength never draws a number: the book's choices and the position
// keys see the same sequence as without levels.
TEST(PlayingStrength, FullStrengthIsThePlainSearchWithoutADraw) {
    PlayingStrength strength;
    drawCalls = 0;
    const LevelSetting setting = strength.settingForMove(drawFixed);
    EXPECT_EQ(drawCalls, 0);
    EXPECT_EQ(setting, FULL_STRENGTH_SETTING);
    EXPECT_TRUE(strength.playsBookMoves());
}

// A calibrated rating plays its own level; one a quarter of the way to the
// next plays the next level for draws under a quarter of the range.
TEST(PlayingStrength, SplitsMovesBetweenTheTwoNearestLevels) {
    PlayingStrength strength;
    for (std::size_t k = 0; k < CALIBRATED_LEVELS.size(); ++k) {
        strength.setElo(CALIBRATED_LEVELS[k].elo);
        for (const int draw : {0, DRAW_RANGE - 1}) {
            fixedDraw = draw;
            EXPECT_EQ(strength.settingForMove(drawFixed), CALIBRATED_LEVELS[k].setting) << k;
        }
    }
    const CalibratedLevel& low = CALIBRATED_LEVELS[0];
    const CalibratedLevel& high = CALIBRATED_LEVELS[1];
    strength.setElo(low.elo + (high.elo - low.elo) / 4);
    fixedDraw = DRAW_RANGE / 5;
    EXPECT_EQ(strength.settingForMove(drawFixed), high.setting);
    fixedDraw = DRAW_RANGE / 3;
    EXPECT_EQ(strength.settingForMove(drawFixed), low.setting);
}

TEST(PlayingStrength, OnlyStrongerLevelsPlayTheBook) {
    PlayingStrength strength;
    strength.setElo(MIN_LEVEL_ELO);
    EXPECT_FALSE(strength.playsBookMoves());
    strength.setElo(BOOK_MIN_ELO);
    EXPECT_TRUE(strength.playsBookMoves());
}

struct LevelFixture {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table{TEST_HASH_MB};
    std::unique_ptr<Searcher> searcher = std::make_unique<Searcher>(*game, table, clock);
    MoveGenerator generator;

    LevelFixture() { initKeys(); }

    void setUp(const std::string& fen) {
        ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
        searcher->renewTable();
        markEndOfGame(*game, generator);
    }
    // The level's search and choice, as the front ends make them (full
    // strength to a fixed depth: the tests have no clock).
    std::string levelMove(const LevelSetting& level) {
        SearchLimits limits = limitsOf(std::min<std::uint16_t>(level.depth, FULL_STRENGTH_DEPTH), clock.read());
        limits.lines = level.lines;
        limits.nodes = level.nodes;
        searcher->findBestMove(limits);
        return moveToText(chooseLevelMove(*searcher, level, drawRandom15));
    }
    std::string fullStrengthMove() {
        searcher->findBestMove(limitsOf(FULL_STRENGTH_DEPTH, clock.read(), NO_TIME_LIMIT));
        return moveToText(searcher->bestMove);
    }
    // The mover's score after `move`, by a short search from the reply's side.
    int scoreAfter(const std::string& move) {
        if (!makeMoveFromText(*game, move.c_str(), STANDARD_CASTLING)) return -INFINITE_SCORE;
        searcher->renewTable();
        markEndOfGame(*game, generator);
        searcher->findBestMove(limitsOf(JUDGING_DEPTH, clock.read(), NO_TIME_LIMIT));
        const int score = -searcher->rootScore;
        game->takeBack();
        searcher->renewTable();
        return score;
    }
};

const char* const QUIET_POSITIONS[] = {
    "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w",
    "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w",
    "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b",
    "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 w",
};

// The weakest level chooses differently from full strength on many quiet
// positions, yet every choice is legal and none loses a piece that full
// strength's move keeps.
TEST(WeakestLevel, PlaysOtherPlausibleMoves) {
    seedRandom(TEST_SEED);
    const LevelSetting weakest = CALIBRATED_LEVELS.front().setting;
    int different = 0;
    for (const char* fen : QUIET_POSITIONS) {
        LevelFixture f;
        f.setUp(fen);
        const std::string full = f.fullStrengthMove();
        const std::string level = f.levelMove(weakest);
        ASSERT_TRUE(isLegalMoveText(*f.game, level.c_str(), STANDARD_CASTLING)) << fen << " " << level;
        if (level != full) ++different;
        EXPECT_LT(f.scoreAfter(full) - f.scoreAfter(level), HANGING_LOSS) << fen << " " << level << " vs " << full;
    }
    EXPECT_GE(different, 3);
}

// A piece en prise is taken at every level, whatever the draws.
TEST(WeakestLevel, TakesAHangingQueen) {
    seedRandom(TEST_SEED);
    for (const CalibratedLevel& calibrated : CALIBRATED_LEVELS) {
        for (int game = 0; game < 10; ++game) {
            LevelFixture f;
            f.setUp("4k3/8/8/3q4/8/8/3R4/4K3 w");
            EXPECT_EQ(f.levelMove(calibrated.setting), "d2d5");
        }
    }
}

// A move that mates is never passed over for one that does not.
TEST(WeakestLevel, TakesAMateInOne) {
    seedRandom(TEST_SEED);
    for (int game = 0; game < 10; ++game) {
        LevelFixture f;
        f.setUp("6k1/5ppp/8/8/8/8/5PPP/R5K1 w");
        EXPECT_EQ(f.levelMove(CALIBRATED_LEVELS.front().setting), "a1a8");
    }
}

}  // namespace
