// The transposition table: probes by bound, mate scores relative to the
// storing node, the use count, sizes in 64-bit arithmetic with halving on a
// refused allocation, and the renewal that keeps a previous game's entries
// from cutting a search short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "board/keys.h"
#include "board/notation.h"
#include "board/random.h"
#include "movegen/game_end.h"
#include "search/searcher.h"
#include "support/position.h"
#include "support/search_limits.h"

namespace {

const Move SOME_MOVE = makeMoveRecord(E2, E4);
constexpr std::uint64_t KEY = 0x123456789ABCDEF0ull;

}  // namespace

TEST(TranspositionTable, ProbeAnswersByBoundAndDepth) {
    struct Case {
        Bound bound;
        int stored;
        std::uint8_t storedDepth;
        std::uint8_t requiredDepth;
        int alpha, beta;
        int expected;
    };
    const Case cases[] = {
        {EXACT, 35, 3, 3, -100, 100, 35},
        {EXACT, 35, 2, 3, -100, 100, NO_HASH_SCORE},  // too shallow
        {UPPER_BOUND, 40, 3, 3, 50, 100, 50},         // at most 40: fails low at 50
        {UPPER_BOUND, 40, 3, 3, 30, 100, NO_HASH_SCORE},
        {LOWER_BOUND, 40, 3, 3, -100, 30, 30},  // at least 40: fails high at 30
        {LOWER_BOUND, 40, 3, 3, -100, 50, NO_HASH_SCORE},
    };
    for (const Case& c : cases) {
        TranspositionTable table(1);
        table.store(KEY, c.storedDepth, c.bound, c.stored, SOME_MOVE);
        Move out{};
        EXPECT_EQ(table.probe(KEY, c.requiredDepth, c.alpha, c.beta, 1, out), c.expected);
        // Any key match offers the move, usable score or not.
        EXPECT_TRUE(out.sameIdentity(SOME_MOVE));
        Move none{};
        EXPECT_EQ(table.probe(KEY ^ 1, 0, c.alpha, c.beta, 1, none), NO_HASH_SCORE);
        EXPECT_TRUE(none.isEmpty());
    }
}

// A mate in 5 plies found at ply 3 (10000 - 8) is stored as 10000 - 5 and
// read back at ply 1 as 10000 - 6; mated scores shift the other way. A
// tablebase win (8000 - ply) shifts as a mate; evaluations stay.
TEST(TranspositionTable, MateScoresCountFromTheStoringNode) {
    EXPECT_EQ(scoreToTable(10000 - 8, 3), 10000 - 5);
    EXPECT_EQ(scoreFromTable(10000 - 5, 1), 10000 - 6);
    EXPECT_EQ(scoreToTable(8 - 10000, 3), 5 - 10000);
    EXPECT_EQ(scoreFromTable(5 - 10000, 1), 6 - 10000);
    EXPECT_EQ(scoreToTable(TABLEBASE_WIN_SCORE - 7, 3), TABLEBASE_WIN_SCORE - 4);
    EXPECT_EQ(scoreFromTable(4 - TABLEBASE_WIN_SCORE, 1), 5 - TABLEBASE_WIN_SCORE);
    EXPECT_EQ(scoreToTable(TABLEBASE_WIN_THRESHOLD, 3), TABLEBASE_WIN_THRESHOLD);
    EXPECT_EQ(scoreToTable(-TABLEBASE_WIN_THRESHOLD, 3), -TABLEBASE_WIN_THRESHOLD);
    TranspositionTable table(1);
    table.store(KEY, 4, EXACT, scoreToTable(10000 - 8, 3), SOME_MOVE);
    Move out{};
    EXPECT_EQ(table.probe(KEY, 4, -10000, 10000, 1, out), 10000 - 6);
}

// A result stored without a move (a tablebase's) is found with an empty
// move, and its bound settles windows as any entry's does.
TEST(TranspositionTable, ResultsWithoutAMoveAreFound) {
    TranspositionTable table(1);
    table.storeResult(KEY, 7, LOWER_BOUND, TABLEBASE_WIN_SCORE);
    Move out = SOME_MOVE;
    EXPECT_EQ(table.probe(KEY, 7, 0, 100, 0, out), 100);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(table.probe(KEY, 8, 0, 100, 0, out), NO_HASH_SCORE);
    EXPECT_EQ(table.probe(KEY, 7, 0, TABLEBASE_WIN_SCORE + 1, 0, out), NO_HASH_SCORE);
    EXPECT_EQ(table.usedEntries(), 1u);
}

TEST(TranspositionTable, CountsSlotsFilledOnce) {
    TranspositionTable table(1);
    const std::uint64_t n = table.entryCount();
    table.store(KEY, 1, EXACT, 0, SOME_MOVE);
    EXPECT_EQ(table.usedEntries(), 1u);
    table.store(KEY + n, 1, EXACT, 0, SOME_MOVE);  // same slot, other key
    EXPECT_EQ(table.usedEntries(), 1u);
    // Key 0 is the game's starting position, not an empty slot.
    table.store(0, 1, EXACT, 0, SOME_MOVE);
    table.store(0, 1, EXACT, 0, SOME_MOVE);
    EXPECT_EQ(table.usedEntries(), 2u);
    Move out{};
    EXPECT_EQ(table.probe(0, 1, -100, 100, 1, out), 0);
}

// Use in thousandths of a percent, exact at every size: a full table is
// 100.000%, half of it 50.000%.
TEST(TranspositionTable, UseIsExactAtEverySize) {
    for (const std::uint32_t mb : {1u, 3u}) {
        TranspositionTable table(mb);
        const std::uint64_t n = table.entryCount();
        EXPECT_EQ(n, mb * 65536u);
        for (std::uint64_t k = 0; k < n / 2; ++k) table.store(k, 1, EXACT, 0, SOME_MOVE);
        EXPECT_EQ(table.useMilliPercent(), 50000u);
        for (std::uint64_t k = n / 2; k < n; ++k) table.store(k, 1, EXACT, 0, SOME_MOVE);
        EXPECT_EQ(table.useMilliPercent(), 100000u);
    }
}

namespace {

std::vector<std::uint64_t> attempts;
constexpr std::uint64_t ALLOWED_BYTES = 4ull << 20;

void* limitedAllocator(std::size_t count, std::size_t size) {
    attempts.push_back(static_cast<std::uint64_t>(count) * size);
    return count * size > ALLOWED_BYTES ? nullptr : std::calloc(count, size);
}

}  // namespace

// Sizes are formed in 64 bits (4,096 MB is not 0), a refused allocation is
// halved until it succeeds, and 0 MB counts as 1.
TEST(TranspositionTable, SizeHalvesUntilTheMachineAgrees) {
    attempts.clear();
    TranspositionTable table(4096, limitedAllocator);
    ASSERT_GE(attempts.size(), 2u);
    EXPECT_EQ(attempts[0], 4096ull << 20);
    EXPECT_EQ(attempts[1], 2048ull << 20);
    EXPECT_EQ(table.sizeMB(), 4u);
    EXPECT_TRUE(table.wasReduced());
    EXPECT_EQ(table.entryCount(), 4u * 65536u);
    TranspositionTable zero(0);
    EXPECT_EQ(zero.sizeMB(), 1u);
    EXPECT_FALSE(zero.wasReduced());
}

namespace {

struct TableFixture {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table{1};
    std::unique_ptr<Searcher> searcher;
    MoveGenerator generator;
    TableFixture() {
        seedRandom(7);
        initKeys();
        searcher = std::make_unique<Searcher>(*game, table, clock);
    }
};

}  // namespace

// Stores of the search: a fail-high at the node's upper mate bound is exact;
// a node below the horizon keeps remaining depth 0 instead of a wrapped count.
TEST(TranspositionTable, SearchStoresBoundsAndClampedDepth) {
    TableFixture f;
    ASSERT_TRUE(setUpPosition(*f.game, "4k3/8/8/8/8/8/4P3/4K3 w"));
    const std::uint64_t key = f.game->current().key;
    TranspositionTable& table = f.searcher->table();
    Move out{};
    f.searcher->storeHash(9997, SOME_MOVE, 0, 100, -9998, 9997, 2, 5);
    EXPECT_EQ(table.probe(key, 3, -50, 50, 2, out), 9997);  // exact, outside the window
    f.searcher->storeHash(150, SOME_MOVE, 0, 100, -9998, 9997, 2, 5);
    EXPECT_EQ(table.probe(key, 3, -50, 50, 2, out), 50);  // lower bound
    f.searcher->storeHash(-20, SOME_MOVE, 0, 100, -9998, 9997, 2, 5);
    EXPECT_EQ(table.probe(key, 3, -10, 50, 2, out), -10);  // upper bound
    f.searcher->storeHash(0, SOME_MOVE, -100, 100, -9998, 9997, 6, 4);
    EXPECT_EQ(table.probe(key, 1, -100, 100, 6, out), NO_HASH_SCORE);
    EXPECT_EQ(table.probe(key, 0, -100, 100, 6, out), 0);
}

namespace {

// An exact entry with a lying score for the position after `move`, as an
// earlier game (or a colliding position) could have left it.
void plantEntry(Game& game, Searcher& searcher, const char* move, const Move& stored, int score) {
    ASSERT_TRUE(makeMoveFromText(game, move, STANDARD_CASTLING));
    const std::uint64_t key = game.current().key;
    game.takeBack();
    searcher.table().store(key, 60, EXACT, score, stored);
}

}  // namespace

// A key match whose move does not fit the position is a collision: counted,
// no cutoff, and the search is the same as without the entry. One whose move
// fits is used (here, wrongly), which is why a set-up position needs a fresh
// table: after renewTable the planted entry no longer cuts anything short.
TEST(TranspositionTable, CollisionsAndStaleEntries) {
    const char* fen = "4k3/p7/8/3q4/8/8/3R4/4K3 w";
    const int depth = 4;
    TableFixture clean;
    ASSERT_TRUE(setUpPosition(*clean.game, fen));
    markEndOfGame(*clean.game, clean.generator);
    clean.searcher->findBestMove(limitsOf(depth, 0, 1u << 30));
    const std::string cleanMove = moveToText(clean.searcher->bestMove);
    ASSERT_EQ(cleanMove, "d2d5");

    TableFixture f;
    ASSERT_TRUE(setUpPosition(*f.game, fen));
    markEndOfGame(*f.game, f.generator);
    // Black to move after Rxd5: a move from an empty square cannot be played.
    plantEntry(*f.game, *f.searcher, "d2d5", makeMoveRecord(B7, B6), 5000);
    f.searcher->findBestMove(limitsOf(depth, 0, 1u << 30));
    EXPECT_GE(f.searcher->statistics.hashColl, 1u);
    EXPECT_EQ(moveToText(f.searcher->bestMove), cleanMove);
    EXPECT_EQ(f.searcher->rootScore, clean.searcher->rootScore);

    // A playable move with a lying score: black "wins" after Rxd5.
    plantEntry(*f.game, *f.searcher, "d2d5", makeMoveRecord(E8, E7), 5000);
    f.searcher->findBestMove(limitsOf(depth, 0, 1u << 30));
    EXPECT_NE(moveToText(f.searcher->bestMove), cleanMove);

    f.searcher->renewTable();
    EXPECT_EQ(f.searcher->table().usedEntries(), 0u);
    f.searcher->findBestMove(limitsOf(depth, 0, 1u << 30));
    EXPECT_EQ(moveToText(f.searcher->bestMove), cleanMove);
    EXPECT_EQ(f.searcher->rootScore, clean.searcher->rootScore);
    EXPECT_EQ(f.searcher->statistics.nodes, clean.searcher->statistics.nodes);
}
