// The Syzygy tables in the search: the root kept to the moves that keep the
// best result, the tree's probes (from every thread), the scores the front
// end hears, Gaviota's root choice among the Syzygy moves, and whole endings
// played out within the fifty-move rule. The prober itself is proven against
// Debian's library in the prober's own tests; here it is the oracle.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "board/draw.h"
#include "board/keys.h"
#include "board/notation.h"
#include "board/random.h"
#include "movegen/game_end.h"
#include "movegen/legal_moves.h"
#include "search/threads.h"
#include "support/position.h"
#include "support/search_limits.h"

namespace {

const std::string SYZYGY_FOLDER = std::string(KESTROVE_SOURCE_DIR) + "/../shared/syzygy";
const char* const GAVIOTA_FOLDER = "/usr/share/gaviotatb/gtb4";
constexpr std::uint16_t TEST_HASH_MB = 16;
constexpr int GAVIOTA_CACHE_MB = 4;
constexpr int ROOT_DEPTH = 6;

bool isMate(int score) { return score > MATE_THRESHOLD || score < -MATE_THRESHOLD; }
bool isTablebaseWin(int score) { return score > TABLEBASE_WIN_THRESHOLD && score <= MATE_THRESHOLD; }
bool isTablebaseLoss(int score) { return isTablebaseWin(-score); }

// Hears the reports' scores and table hits.
class Reports final : public SearchListener {
public:
    bool shouldStop(std::uint64_t) override { return false; }
    void rootMoveImproved(const SearchReport&) override {}
    void passCompleted(const SearchReport&, const SearchStatistics&) override {}
    void iterationCompleted(const SearchReport& report) override {
        lastScore = report.score;
        lastTbHits = report.tbHits;
        ++iterations;
    }
    void rootMoveStarted(const Move&, int, std::uint32_t) override {}
    void nodesCounted(const SearchStatistics&, std::uint32_t) override {}

    int lastScore = 0;
    std::uint64_t lastTbHits = 0;
    int iterations = 0;
};

class SyzygySearch : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(SYZYGY_FOLDER)) GTEST_SKIP() << "no test tables at " << SYZYGY_FOLDER;
        seedRandom(1);
        initKeys();
        std::string message;
        ASSERT_GT(tables.init(SYZYGY_FOLDER, message), 0) << message;
        threads = std::make_unique<SearchThreads>(*game, table, clock);
        probing.tables = &tables;
        threads->setSyzygy(probing);
    }

    void setUp(const std::string& fen) {
        ASSERT_TRUE(setUpFen(*game, fen)) << fen;
        threads->main().renewTable();
        markEndOfGame(*game, generator);
    }

    // The tables' verdict on `move` at the current root.
    RankedRootMove verdict(const Move& move) {
        RootRanking ranking;
        EXPECT_TRUE(tables.rankRootMoves(*game, probing.fiftyMoveRule, ranking)) << placementOf(*game);
        for (const RankedRootMove& r : ranking) {
            if (r.move.sameIdentity(move)) return r;
        }
        ADD_FAILURE() << "the move chosen is not legal in " << placementOf(*game);
        return {};
    }
    RootRanking ranking() {
        RootRanking ranking;
        EXPECT_TRUE(tables.rankRootMoves(*game, probing.fiftyMoveRule, ranking));
        return ranking;
    }

    void play(const Move& m) {
        for (const Move& legal : legalMoves(*game, generator)) {
            if (legal.sameIdentity(m)) {
                game->makeMove(legal);
                markEndOfGame(*game, generator);
                return;
            }
        }
        FAIL() << "no such move in " << placementOf(*game);
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table{TEST_HASH_MB};
    MoveGenerator generator;
    SyzygyTables tables;
    SyzygyProbing probing;
    std::unique_ptr<SearchThreads> threads;
};

// At a root the tables know the move keeps the best result: a win within
// the rule, a draw, the longest resistance; the score the front end hears is
// the tables' (or a mate the search proved).
TEST_F(SyzygySearch, RootMoveKeepsTheBestResult) {
    struct Case {
        const char* fen;
        Wdl result;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/2RNK3/1r6 w - - 0 1", Wdl::Win},  // KRN v KR: the knight takes the rook
        {"8/8/8/8/2k5/8/1KB5/6N1 w - - 0 1", Wdl::Win},   // KBN v K, a long way from mate
        {"8/8/3k4/8/8/8/r7/2R1K3 w - - 0 1", Wdl::Draw},  // KR v KR
        {"8/8/8/8/8/1k6/3q4/K6R w - - 0 1", Wdl::Loss},   // KR v KQ
        {"8/8/8/3k4/8/8/1Q6/K7 b - - 0 1", Wdl::Loss},    // KQ v K, black to move
        {"4k3/8/3KP3/8/8/8/8/8 w - - 90 1", Wdl::Win},    // the pawn zeroes: a win whatever the counter
        {"8/8/8/8/7Q/8/2K5/k7 w - - 96 1", Wdl::Win},     // a mate in time at the rule's last moves
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        Reports reports;
        const SearchResult result = threads->search(limitsOf(ROOT_DEPTH), &reports);
        ASSERT_FALSE(result.best.isEmpty()) << c.fen;
        const RootRanking all = ranking();
        ASSERT_EQ(all.best, c.result) << c.fen;
        const RankedRootMove chosen = verdict(result.best);
        EXPECT_EQ(chosen.result, c.result) << c.fen;
        if (c.result == Wdl::Loss) {
            int longest = std::numeric_limits<int>::min();
            for (const RankedRootMove& r : all) longest = std::max(longest, r.rank);
            EXPECT_EQ(chosen.rank, longest) << c.fen << ": not the longest resistance";
        }
        const int score = result.score;
        EXPECT_EQ(reports.lastScore, score) << c.fen;
        EXPECT_GT(reports.lastTbHits, 0u) << c.fen;
        switch (c.result) {
            case Wdl::Win: EXPECT_TRUE(isTablebaseWin(score) || (isMate(score) && score > 0)) << c.fen; break;
            case Wdl::Loss: EXPECT_TRUE(isTablebaseLoss(score) || (isMate(score) && score < 0)) << c.fen; break;
            default: EXPECT_EQ(score, 0) << c.fen;
        }
    }
}

// A win the fifty-move rule turns into a draw is a draw with the rule and a
// win without it.
TEST_F(SyzygySearch, TheFiftyMoveRuleSettingDecidesCursedWins) {
    // KBN v K with the counter so far on that no mate comes in time.
    const char* fen = "8/8/8/8/2k5/8/1KB5/6N1 w - - 80 1";
    for (const bool rule : {true, false}) {
        probing.fiftyMoveRule = rule;
        threads->setSyzygy(probing);
        setUp(fen);
        const SearchResult result = threads->search(limitsOf(ROOT_DEPTH), nullptr);
        const RankedRootMove chosen = verdict(result.best);
        EXPECT_EQ(chosen.result, rule ? Wdl::CursedWin : Wdl::Win);
        if (rule) {
            EXPECT_EQ(result.score, CURSED_WIN_SCORE);
        } else {
            EXPECT_TRUE(isTablebaseWin(result.score)) << result.score;
        }
    }
}

// Named root moves are kept to: the best result among them is played.
TEST_F(SyzygySearch, NamedRootMovesChooseAmongThemselves) {
    setUp("8/8/8/4k3/8/8/2RNK3/1r6 w - - 0 1");
    SearchLimits limits = limitsOf(ROOT_DEPTH);
    // Two moves other than the knight's capture of the rook.
    for (const char* name : {"c2c5", "e2e3"}) {
        const Move* m = findMoveByText(*game, name, STANDARD_CASTLING);
        ASSERT_NE(m, nullptr) << name;
        limits.rootMoves[static_cast<std::size_t>(limits.rootMoveCount++)] = Move::fromIdentity(m->identity());
    }
    const SearchResult result = threads->search(limits, nullptr);
    EXPECT_TRUE(result.best.sameIdentity(limits.rootMoves[0]) || result.best.sameIdentity(limits.rootMoves[1]));
    const RootRanking all = ranking();
    Wdl bestNamed = Wdl::Loss;
    for (const RankedRootMove& r : all) {
        if (r.move.sameIdentity(limits.rootMoves[0]) || r.move.sameIdentity(limits.rootMoves[1]))
            bestNamed = std::max(bestNamed, r.result);
    }
    EXPECT_EQ(verdict(result.best).result, bestNamed);
}

// Below the root the tables answer where a capture zeroed the counter, from
// every thread; the probe limit turns them off, and a root with more pieces
// than the tables is searched as ever, its score in the band once the
// search sees the won ending.
TEST_F(SyzygySearch, TreeProbesFromEveryThread) {
    // Six pieces: the king's capture of the knight leaves KRB v KR.
    const char* fen = "7r/8/3k4/8/8/8/1RB1n3/4K3 w - - 0 1";
    for (const int threadCount : {1, 2}) {
        for (const int limit : {0, 7}) {
            probing.probeLimit = limit;
            threads->setSyzygy(probing);
            threads->setCount(threadCount);
            setUp(fen);
            SearchLimits limits = limitsOf(ROOT_DEPTH + 2);
            Reports reports;
            const SearchResult result = threads->search(limits, &reports);
            EXPECT_FALSE(result.best.isEmpty());
            if (limit == 0) {
                EXPECT_EQ(reports.lastTbHits, 0u);
                continue;
            }
            EXPECT_GT(threads->main().statistics.tbHits, 0u) << threadCount << " threads";
            if (threadCount == 2) {
                EXPECT_GT(threads->helperWork().tbHits, 0u);
            }
        }
    }
}

// A won ending reached by a capture scores in the tablebase band at the
// root, though the root itself has too many pieces for the tables.
TEST_F(SyzygySearch, TheTreeSeesAWonEndingBehindACapture) {
    // Five pieces of a material without a table; Qxg7 leaves KQ v KN.
    setUp("8/6p1/8/3k4/8/8/1Q6/K5n1 w - - 0 1");
    const SearchResult result = threads->search(limitsOf(ROOT_DEPTH), nullptr);
    EXPECT_TRUE(isTablebaseWin(result.score) || (isMate(result.score) && result.score > 0)) << result.score;
}

// With both kinds of tables, Gaviota's distance to mate chooses among the
// moves the Syzygy tables keep, without a search.
TEST_F(SyzygySearch, GaviotaChoosesAmongTheSyzygyMoves) {
    if (!TABLEBASES_BUILT_IN) GTEST_SKIP() << "built without the Gaviota library";
    if (!std::filesystem::is_directory(GAVIOTA_FOLDER)) GTEST_SKIP() << "no Gaviota tables in " << GAVIOTA_FOLDER;
    Tablebases gaviota;
    std::string problem;
    ASSERT_TRUE(gaviota.load(GAVIOTA_FOLDER, GAVIOTA_CACHE_MB, problem)) << problem;
    threads->setTablebases(&gaviota);
    for (const char* fen :
         {"8/8/8/3k4/8/8/8/K6R w - - 0 1", "8/8/8/8/4k3/8/1Q6/K7 w - - 70 60", "8/8/8/8/8/2k5/8/K1R5 b - - 0 1"}) {
        setUp(fen);
        const SearchResult result = threads->search(limitsOf(ROOT_DEPTH), nullptr);
        EXPECT_TRUE(result.fromTablebases) << fen;
        const RootRanking all = ranking();
        EXPECT_EQ(verdict(result.best).result, all.best) << fen;
        if (all.best == Wdl::Win) {
            EXPECT_TRUE(isMate(result.score) && result.score > 0) << fen;
        }
    }
    threads->setTablebases(nullptr);
}

// Whole endings: the engine, a few thousand nodes a move, against the
// tables' best defence, mates before the fifty-move rule can end the game;
// from a drawn ending, playing both sides, neither ever reaches a loss.
TEST_F(SyzygySearch, WonEndingsAreMatedWithinTheRule) {
    constexpr std::uint64_t NODES_PER_MOVE = 20000;
    constexpr int MOST_PLIES = 300;
    for (const char* fen : {"8/8/8/8/2k5/8/1KB5/6N1 w - - 0 1", "8/8/8/4k3/8/8/2RNK3/1r6 w - - 0 1"}) {
        setUp(fen);
        bool mated = false;
        for (int ply = 0; ply < MOST_PLIES && !mated; ++ply) {
            ASSERT_LT(game->current().fiftyCounter, FIFTY_MOVE_PLIES) << fen << ": the rule ended the game";
            if (game->current().sideToMove == WHITE) {
                SearchLimits limits = limitsOf(MAX_SEARCH_DEPTH);
                limits.nodes = NODES_PER_MOVE;
                const SearchResult result = threads->search(limits, nullptr);
                ASSERT_FALSE(result.best.isEmpty());
                ASSERT_EQ(verdict(result.best).result, Wdl::Win) << placementOf(*game) << ": the win was lost";
                play(result.best);
            } else {
                const RootRanking defence = ranking();
                const RankedRootMove* best = nullptr;
                for (const RankedRootMove& r : defence) {
                    if (best == nullptr || r.rank > best->rank) best = &r;
                }
                ASSERT_NE(best, nullptr);
                play(best->move);
            }
            mated = (game->current().stateFlags & CHECKMATE) != 0;
        }
        EXPECT_TRUE(mated) << fen << ": no mate within " << MOST_PLIES << " plies";
    }
}

TEST_F(SyzygySearch, DrawnEndingsAreNeverLost) {
    constexpr std::uint64_t NODES_PER_MOVE = 20000;
    constexpr int PLIES = 60;
    setUp("8/8/3k4/8/8/8/r7/2R1K3 w - - 0 1");
    for (int ply = 0; ply < PLIES && !(game->current().stateFlags & (CHECKMATE | STALEMATE)); ++ply) {
        SearchLimits limits = limitsOf(MAX_SEARCH_DEPTH);
        limits.nodes = NODES_PER_MOVE;
        const SearchResult result = threads->search(limits, nullptr);
        ASSERT_FALSE(result.best.isEmpty());
        EXPECT_EQ(verdict(result.best).result, Wdl::Draw) << placementOf(*game);
        play(result.best);
    }
}

}  // namespace
