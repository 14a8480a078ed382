// Several search threads: the shared table under concurrent stores and
// probes, the copy of the game a helper searches, and the main search with
// helpers (results, summed nodes, stop, helpers changed between searches).
// The search with several threads is not deterministic: these tests check
// what must hold, never a node count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/attack.h"
#include "board/keys.h"
#include "board/notation.h"
#include "movegen/game_end.h"
#include "movegen/legal_moves.h"
#include "search/helper_threads.h"
#include "search/perft.h"
#include "search/searcher.h"
#include "support/position.h"

namespace {

constexpr std::uint32_t NO_TIME_LIMIT = 1u << 30;
constexpr std::uint16_t TEST_HASH_MB = 1;
constexpr unsigned TEST_SEED = 1;
constexpr std::uint16_t DEEPEST = 60;

// Each key's entry says which key wrote it: a probe that hits must read
// back exactly what was stored for its own key.
std::uint32_t moveIdentityFor(std::uint64_t key) { return static_cast<std::uint32_t>(key * 2654435761u) | 1u; }
int scoreFor(std::uint64_t key) { return static_cast<int>(key % 2000) - 1000; }
std::uint8_t depthFor(std::uint64_t key) { return static_cast<std::uint8_t>(key % 200); }

// Threads storing and probing keys that share a handful of slots never see
// a torn entry as a hit.
TEST(SharedTable, ConcurrentStoresNeverYieldAnotherKeysEntry) {
    TranspositionTable table(TEST_HASH_MB);
    const std::uint64_t slots = table.entryCount();
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 200000;
    constexpr std::uint64_t KEYS_PER_SLOT = 8;
    constexpr std::uint64_t SHARED_SLOTS = 4;
    std::atomic<int> wrongHits{0};
    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                const std::uint64_t variant = static_cast<std::uint64_t>(i / 2 + t) % KEYS_PER_SLOT;
                const std::uint64_t key = (static_cast<std::uint64_t>(i / 2) % SHARED_SLOTS) + slots * (variant + 1);
                if (i % 2 == 0) {
                    table.store(key, depthFor(key), EXACT, scoreFor(key), Move::fromIdentity(moveIdentityFor(key)));
                    continue;
                }
                Move stored{};
                const int s = table.probe(key, 0, -INFINITE_SCORE, INFINITE_SCORE, 0, stored);
                if (s == NO_HASH_SCORE) continue;
                ++hits;
                if (s != scoreFor(key) || stored.identity() != moveIdentityFor(key)) ++wrongHits;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_GT(hits.load(), 0);
    EXPECT_EQ(wrongHits.load(), 0);
    EXPECT_LE(table.usedEntries(), table.entryCount());
    EXPECT_GE(table.usedEntries(), SHARED_SLOTS);
}

// The copy stands in the same position with the same history: the same
// keys, the same moves, the same repetition count, and it can take its
// moves back to the start.
TEST(GameCopy, KeepsThePositionAndItsHistory) {
    std::srand(TEST_SEED);
    initKeys();
    struct Case {
        const char* fen;
        const char* moves;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w", "e1g1 h3g2 f3f6 e7f6"},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w", "e2e4 f4e3"},
    };
    MoveGenerator generator;
    for (const Case& c : cases) {
        auto original = std::make_unique<Game>();
        ASSERT_TRUE(setUpPosition(*original, c.fen)) << c.fen;
        ASSERT_TRUE(playMoves(*original, c.moves)) << c.moves;
        markEndOfGame(*original, generator);
        auto copy = std::make_unique<Game>();
        ASSERT_TRUE(playMoves(*copy, "e2e4 e7e5"));  // whatever it held before is replaced
        copy->copyPositionFrom(*original);
        ASSERT_EQ(copy->currentPly, original->currentPly) << c.fen;
        EXPECT_EQ(copy->current().repetitionCount, original->current().repetitionCount) << c.fen;
        EXPECT_EQ(copy->current().stateFlags, original->current().stateFlags) << c.fen;
        EXPECT_EQ(perft(*copy, generator, 3), perft(*original, generator, 3)) << c.fen;
        for (int ply = original->currentPly; ply > 0; --ply) {
            EXPECT_EQ(copy->current().key, original->current().key) << c.fen << " ply " << ply;
            EXPECT_EQ(computeFullKey(copy->board, copy->current()),
                      computeFullKey(original->board, original->current()));
            copy->takeBack();
            original->takeBack();
        }
        EXPECT_EQ(copy->current().key, original->current().key) << c.fen;
        EXPECT_EQ(placementOf(*copy), placementOf(*original)) << c.fen;
    }
}

// A main search with helpers on one table, as the engine runs it.
struct TeamFixture {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table{TEST_HASH_MB};
    std::unique_ptr<Searcher> searcher;
    HelperThreads helpers{table};
    MoveGenerator generator;

    explicit TeamFixture(int helperCount) {
        std::srand(TEST_SEED);
        initKeys();
        searcher = std::make_unique<Searcher>(*game, table, clock);
        helpers.setCount(helperCount);
    }
    void setUp(const std::string& fen) {
        ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
        searcher->renewTable();
        markEndOfGame(*game, generator);
    }
    std::string search(int depth) {
        searcher->setHelpers(&helpers);
        helpers.start(*game, static_cast<std::uint16_t>(depth), nullptr, 0);
        searcher->findBestMove(static_cast<std::uint16_t>(depth), clock.read(), NO_TIME_LIMIT);
        helpers.stop();
        searcher->setHelpers(nullptr);
        return searcher->bestMove.isEmpty() ? std::string() : std::string(moveToText(searcher->bestMove));
    }
};

TEST(SearchThreads, FindTheMatesAndTheMaterial) {
    struct Case {
        const char* fen;
        const char* move;
        int minScore;
        int maxScore;
    };
    const Case cases[] = {
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w", "d5f6", 9997, 9997},
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b", "f8c5", 9995, 9995},
        {"4k3/8/8/3q4/8/8/3R4/4K3 w", "d2d5", 400, 9000},
        {"7k/5Q2/5K2/8/8/8/8/8 w", "f7g7", 400, 9999},
    };
    for (const int helperCount : {1, 3}) {
        for (const Case& c : cases) {
            TeamFixture f(helperCount);
            f.setUp(c.fen);
            EXPECT_EQ(f.search(8), c.move) << c.fen << " with " << helperCount << " helpers";
            EXPECT_GE(f.searcher->rootScore, c.minScore) << c.fen;
            EXPECT_LE(f.searcher->rootScore, c.maxScore) << c.fen;
        }
    }
}

// The reports count every thread's nodes; the helpers' part is theirs alone.
TEST(SearchThreads, ReportsSumTheNodesOfEveryThread) {
    TeamFixture f(1);
    f.setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w");
    f.search(7);
    EXPECT_GT(f.helpers.nodes(), 0u);
    f.searcher->setHelpers(&f.helpers);
    EXPECT_EQ(f.searcher->totalNodes(), f.searcher->statistics.nodes + f.helpers.nodes());
    f.searcher->setHelpers(nullptr);
    EXPECT_EQ(f.searcher->totalNodes(), f.searcher->statistics.nodes);
}

// Helpers searching without a depth in sight stop at the signal, and count
// nothing more once stopped; a start after that searches again.
TEST(SearchThreads, StopEndsHelpersWithoutALimit) {
    TeamFixture f(2);
    ASSERT_EQ(f.helpers.count(), 2);
    f.setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w");
    for (int round = 0; round < 3; ++round) {
        f.helpers.start(*f.game, DEEPEST, nullptr, 0);
        while (f.helpers.nodes() == 0) std::this_thread::yield();
        f.helpers.stop();
        const std::uint64_t stopped = f.helpers.nodes();
        EXPECT_GT(stopped, 0u);
        std::this_thread::yield();
        EXPECT_EQ(f.helpers.nodes(), stopped);
    }
}

// Helpers come and go between searches, and the table may be resized between
// them: every search still ends with a legal move.
TEST(SearchThreads, HelpersAndTableChangeBetweenSearches) {
    TeamFixture f(1);
    const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w";
    const int counts[] = {2, 0, 3, 1, 1, 0, 2};
    std::uint32_t tableMB = 1;
    for (const int helperCount : counts) {
        f.helpers.setCount(helperCount);
        EXPECT_EQ(f.helpers.count(), helperCount);
        f.helpers.stop();
        f.table.resize(tableMB);
        tableMB = tableMB % 4 + 1;
        f.setUp(fen);
        const std::string move = f.search(5);
        EXPECT_TRUE(isLegalMoveText(*f.game, move.c_str(), STANDARD_CASTLING)) << move;
    }
}

// Only the chosen root moves are searched, by every thread.
TEST(SearchThreads, KeepToTheChosenRootMoves) {
    TeamFixture f(2);
    f.setUp("4k3/8/8/3q4/8/8/3R4/4K3 w");
    Move chosen[2] = {};
    for (const Move& m : legalMoves(*f.game, f.generator)) {
        const std::string text = moveToText(m);
        if (text == "e1f2") chosen[0] = m;
        if (text == "e1e2") chosen[1] = m;
    }
    ASSERT_FALSE(chosen[0].isEmpty());
    ASSERT_FALSE(chosen[1].isEmpty());
    f.searcher->setRootMoves(chosen, 2);
    f.searcher->setHelpers(&f.helpers);
    f.helpers.start(*f.game, 6, chosen, 2);
    f.searcher->findBestMove(6, f.clock.read(), NO_TIME_LIMIT);
    f.helpers.stop();
    f.searcher->setHelpers(nullptr);
    const std::string move = moveToText(f.searcher->bestMove);
    EXPECT_TRUE(move == "e1f2" || move == "e1e2") << move;
}

}  // namespace
