// Several search threads: the shared table under concurrent stores and
// probes, the copy of the game a helper searches, and the search entry with
// helpers (results, summed nodes, stop, threads changed between searches).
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
#include "search/perft.h"
#include "search/searcher.h"
#include "search/threads.h"
#include "support/position.h"
#include "support/search_limits.h"

namespace {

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

// The search threads on one table, as the engine runs them.
struct TeamFixture {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table{TEST_HASH_MB};
    std::unique_ptr<SearchThreads> threads;
    MoveGenerator generator;

    explicit TeamFixture(int helperCount) {
        std::srand(TEST_SEED);
        initKeys();
        threads = std::make_unique<SearchThreads>(*game, table, clock);
        threads->setCount(1 + helperCount);
    }
    void setUp(const std::string& fen) {
        ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
        threads->main().renewTable();
        markEndOfGame(*game, generator);
    }
    std::string search(const SearchLimits& limits, SearchListener* listener = nullptr) {
        const SearchResult result = threads->search(limits, listener);
        return result.best.isEmpty() ? std::string() : std::string(moveToText(result.best));
    }
    std::string search(int depth) { return search(limitsOf(depth)); }
};

// Hears the reports of a search and stops it once the helpers have
// published work, or never.
class ReportLog final : public SearchListener {
public:
    explicit ReportLog(const SearchThreads& threads, bool stopOnHelperWork = false)
        : threads_(threads),
          stopOnHelperWork_(stopOnHelperWork) {}
    bool shouldStop(std::uint64_t) override { return stopOnHelperWork_ && threads_.helperWork().nodes > 0; }
    void rootMoveImproved(const SearchReport&) override {}
    void passCompleted(const SearchReport&, const SearchStatistics&) override {}
    void iterationCompleted(const SearchReport& report) override {
        reported.push_back(report.nodes);
        own.push_back(threads_.main().statistics.nodes);
    }
    void rootMoveStarted(const Move&, int, std::uint32_t) override {}
    void nodesCounted(const SearchStatistics&, std::uint32_t) override {}

    std::vector<std::uint64_t> reported;  // the nodes each iteration's report gave
    std::vector<std::uint64_t> own;       // the main search's own then

private:
    const SearchThreads& threads_;
    bool stopOnHelperWork_;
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
            EXPECT_GE(f.threads->main().rootScore, c.minScore) << c.fen;
            EXPECT_LE(f.threads->main().rootScore, c.maxScore) << c.fen;
        }
    }
}

// The reports count every thread's nodes; the helpers' part is theirs alone.
TEST(SearchThreads, ReportsSumTheNodesOfEveryThread) {
    TeamFixture f(1);
    f.setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w");
    ReportLog log(*f.threads);
    f.search(limitsOf(8), &log);
    EXPECT_GT(f.threads->helperWork().nodes, 0u);
    ASSERT_FALSE(log.reported.empty());
    bool helped = false;
    for (std::size_t i = 0; i < log.reported.size(); ++i) {
        EXPECT_GE(log.reported[i], log.own[i]);
        helped = helped || log.reported[i] > log.own[i];
    }
    EXPECT_TRUE(helped);
    // Alone, the reports are the main search's own count.
    f.threads->setCount(1);
    ReportLog alone(*f.threads);
    f.search(limitsOf(6), &alone);
    EXPECT_EQ(alone.reported, alone.own);
}

// Helpers searching without a depth in sight stop with the main search,
// count nothing more once stopped, and search again at the next start.
TEST(SearchThreads, StopEndsHelpersWithoutALimit) {
    TeamFixture f(2);
    ASSERT_EQ(f.threads->count(), 3);
    f.setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w");
    for (int round = 0; round < 3; ++round) {
        ReportLog stopper(*f.threads, true);
        EXPECT_FALSE(f.search(limitsOf(DEEPEST), &stopper).empty());
        const std::uint64_t stopped = f.threads->helperWork().nodes;
        EXPECT_GT(stopped, 0u);
        std::this_thread::yield();
        EXPECT_EQ(f.threads->helperWork().nodes, stopped);
    }
}

// Threads come and go between searches, and the table may be resized between
// them: every search still ends with a legal move.
TEST(SearchThreads, HelpersAndTableChangeBetweenSearches) {
    TeamFixture f(1);
    const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w";
    const int counts[] = {2, 0, 3, 1, 1, 0, 2};
    std::uint32_t tableMB = 1;
    for (const int helperCount : counts) {
        f.threads->setCount(1 + helperCount);
        EXPECT_EQ(f.threads->count(), 1 + helperCount);
        f.table.resize(tableMB);
        tableMB = tableMB % 4 + 1;
        f.setUp(fen);
        const std::string move = f.search(5);
        EXPECT_TRUE(isLegalMoveText(*f.game, move.c_str(), STANDARD_CASTLING)) << move;
    }
}

// Only the chosen root moves are searched, by every thread; a search told
// to use fewer threads leaves the other helpers idle.
TEST(SearchThreads, KeepToTheChosenRootMovesAndThreads) {
    TeamFixture f(2);
    f.setUp("4k3/8/8/3q4/8/8/3R4/4K3 w");
    SearchLimits limits = limitsOf(6);
    for (const Move& m : legalMoves(*f.game, f.generator)) {
        const std::string text = moveToText(m);
        if (text == "e1f2" || text == "e1e2") limits.rootMoves[static_cast<std::size_t>(limits.rootMoveCount++)] = m;
    }
    ASSERT_EQ(limits.rootMoveCount, 2);
    const std::string move = f.search(limits);
    EXPECT_TRUE(move == "e1f2" || move == "e1e2") << move;
    limits.threads = 1;
    EXPECT_FALSE(f.search(limits).empty());
    EXPECT_EQ(f.threads->helperWork().nodes, 0u);
}

// The helpers' depths: the first two alternate single depths out of phase,
// none skips the first depths or the last one.
TEST(SearchThreads, HelpersSpreadOverTheDepths) {
    const DepthSkip first{1, 1};
    const DepthSkip second{1, 0};
    constexpr int LAST = 12;
    for (int depth = 1; depth <= LAST; ++depth) {
        if (depth < 3 || depth == LAST) {
            EXPECT_FALSE(first.skips(depth, LAST)) << depth;
            EXPECT_FALSE(second.skips(depth, LAST)) << depth;
        } else {
            EXPECT_NE(first.skips(depth, LAST), second.skips(depth, LAST)) << depth;
        }
        EXPECT_FALSE(DepthSkip{}.skips(depth, LAST)) << depth;
    }
}

}  // namespace
