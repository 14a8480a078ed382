// The search end to end: mates with their exact scores and the early stop,
// traps avoided, material won, the single-move shortcut, the aspiration
// re-search in the thinking lines, legality of the result, the limits of the
// game record, reproducible node counts and the principal variation table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/keys.h"
#include "board/notation.h"
#include "board/random.h"
#include "engine/winboard/thinking.h"
#include "movegen/game_end.h"
#include "search/searcher.h"
#include "support/position.h"
#include "support/search_limits.h"

namespace {

constexpr std::uint16_t TEST_HASH_MB = 1;
constexpr unsigned TEST_SEED = 1;

struct SearchFixture {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table{TEST_HASH_MB};
    std::unique_ptr<Searcher> searcher;
    MoveGenerator generator;
    SearchLimits limits;  // lines and root moves for the searches

    SearchFixture() {
        seedRandom(TEST_SEED);
        initKeys();
        searcher = std::make_unique<Searcher>(*game, table, clock);
    }
    void setUp(const std::string& fen) {
        ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
        searcher->renewTable();
        markEndOfGame(*game, generator);
    }
    std::string search(int depth, std::uint32_t timeLimit = NO_TIME_LIMIT) {
        limits.depth = static_cast<std::uint16_t>(depth);
        limits.startTime = clock.read();
        limits.hardTime = timeLimit;
        searcher->findBestMove(limits);
        return searcher->bestMove.isEmpty() ? std::string() : std::string(moveToText(searcher->bestMove));
    }
    // The thinking output of one search, as the console shows it after `post`.
    std::string searchPosted(int depth) {
        ThinkingOutput thinking(*game);
        thinking.post = true;
        searcher->setListener(&thinking);
        testing::internal::CaptureStdout();
        search(depth);
        searcher->setListener(nullptr);
        return testing::internal::GetCapturedStdout();
    }
    // The search result is a move of the list whose making leaves the own king safe.
    bool bestMoveIsLegal() {
        const std::string text = moveToText(searcher->bestMove);
        if (searcher->bestMove.isEmpty() || !isLegalMoveText(*game, text.c_str(), STANDARD_CASTLING)) return false;
        const Colour mover = game->current().sideToMove;
        makeMoveFromText(*game, text.c_str(), STANDARD_CASTLING);
        const Square king = game->board.kingSquare(mover);
        const bool safe = !isAttacked(game->board, king, opponentOf(mover));
        game->takeBack();
        return safe;
    }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

// Mates found with their exact scores (mate at ply p scores 10000 - p), and
// the deepening stops at the first depth that can show the mate.
TEST(Search, FindsMatesWithExactScoresAndStopsEarly) {
    struct Case {
        const char* fen;
        const char* move;  // null where several moves mate equally fast
        int score;
        int stopDepth;
    };
    const Case cases[] = {
        {"k7/2K5/8/1Q6/8/8/8/8 w", nullptr, 9999, 1},
        // The check extension lets depth 2 see a mate at ply 3 (bound 9997).
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w", "d5f6", 9997, 2},
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b", "g2g1", 9997, 2},
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b", "f8c5", 9995, 4},
        // Mated next move whatever black does: 2 - 10000.
        {"7k/p7/6K1/8/8/8/8/1R6 b", nullptr, -9998, 2},
    };
    for (const Case& c : cases) {
        SearchFixture f;
        f.setUp(c.fen);
        const std::string move = f.search(20);
        if (c.move != nullptr) {
            EXPECT_EQ(move, c.move) << c.fen;
        }
        EXPECT_TRUE(f.bestMoveIsLegal()) << c.fen;
        EXPECT_EQ(f.searcher->rootScore, c.score) << c.fen;
        EXPECT_EQ(f.searcher->statistics.depth, c.stopDepth) << c.fen;
    }
}

TEST(Search, AvoidsStalemateAndTakesAHangingQueen) {
    struct Case {
        const char* fen;
        const char* move;
    };
    // Kg6 or a quiet queen move would stalemate; only the mate wins.
    const Case cases[] = {
        {"7k/5Q2/5K2/8/8/8/8/8 w", "f7g7"},
        {"4k3/8/8/3q4/8/8/3R4/4K3 w", "d2d5"},
    };
    for (const Case& c : cases) {
        SearchFixture f;
        f.setUp(c.fen);
        EXPECT_EQ(f.search(5), c.move) << c.fen;
        EXPECT_GT(f.searcher->rootScore, 400) << c.fen;
    }
}

// One legal move: no iteration, no output, the root's static score.
TEST(Search, SingleLegalMoveReturnsAtOnce) {
    SearchFixture f;
    f.setUp("k7/8/8/8/8/2K5/8/1R6 b");
    const std::string out = f.searchPosted(10);
    EXPECT_EQ(moveToText(f.searcher->bestMove), std::string("a8a7"));
    EXPECT_EQ(f.searcher->legalRootMoves(), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(f.searcher->statistics.nodes, 1u);
    EXPECT_EQ(f.searcher->rootScore, f.searcher->rootEval);
}

// Iteration 1 fails high on the queen capture: a thinking line marked '+',
// then the iteration line, then the re-search of the same depth with its own
// iteration line, each followed by the two statistics lines.
TEST(Search, AspirationFailHighIsSearchedAgain) {
    SearchFixture f;
    f.setUp("4k3/8/8/3q4/8/8/3R4/4K3 w");
    const auto out = lines(f.searchPosted(1));
    const std::regex thinking(R"(^ 1([+ .]) +(-?\d+) +\d+ +\d+  d2d5.*$)");
    std::string marks;
    for (const std::string& line : out) {
        std::smatch m;
        if (std::regex_match(line, m, thinking)) marks += m[1].str();
    }
    EXPECT_EQ(marks.substr(0, 2), "+.");
    EXPECT_EQ(marks.back(), '.');
    EXPECT_EQ(std::count(marks.begin(), marks.end(), '.'), 2);
    const std::regex stats1(R"(^info +\d+ \[ +\d+:\d\d\.\d\d\] = +\d+ nodes/sec\.$)");
    const std::regex stats2(
        R"(^info +full=\d+ qNorm=\d+ qChk=\d+ cut=\d+ \(hashCut=\d+\) ill=\d+ draw=\d+ mate=\d+ hashHits=\d+ hashColl=\d+ hashUse=\d+\.\d{3}%$)");
    int statsLines = 0;
    for (std::size_t i = 0; i + 2 < out.size(); ++i) {
        if (out[i].find(" 1. ") != 0) continue;
        EXPECT_TRUE(std::regex_match(out[i + 1], stats1)) << out[i + 1];
        EXPECT_TRUE(std::regex_match(out[i + 2], stats2)) << out[i + 2];
        ++statsLines;
    }
    EXPECT_EQ(statsLines, 2);
}

TEST(Search, NothingIsPrintedWithoutPost) {
    SearchFixture f;
    f.setUp("4k3/8/8/3q4/8/8/3R4/4K3 w");
    testing::internal::CaptureStdout();
    f.search(4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The same search twice after a renewal, and once more in a fresh searcher
// with the same seed, visits exactly the same nodes.
TEST(Search, NodeCountsAreReproducible) {
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 w";
    SearchFixture f;
    f.setUp(fen);
    f.search(5);
    const std::uint64_t first = f.searcher->statistics.nodes;
    const std::string move = moveToText(f.searcher->bestMove);
    f.setUp(fen);
    f.search(5);
    EXPECT_EQ(f.searcher->statistics.nodes, first);
    SearchFixture g;
    g.setUp(fen);
    g.search(5);
    EXPECT_EQ(g.searcher->statistics.nodes, first);
    EXPECT_EQ(moveToText(g.searcher->bestMove), move);
}

// Several lines and chosen root moves belong to the search that asks for
// them: the next default search is unchanged (same nodes, same move);
// chosen moves bound the result, and chosen moves the position does not
// have leave every move to the search.
TEST(Search, LinesAndChosenMovesLeaveTheDefaultSearchAlone) {
    const char* const fen = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 w";
    SearchFixture f;
    f.setUp(fen);
    const std::string plainMove = f.search(5);
    const std::uint64_t plainNodes = f.searcher->statistics.nodes;

    const Move chosen[] = {makeMoveRecord(squareOf(1, 2), squareOf(1, 3)),
                           makeMoveRecord(squareOf(8, 2), squareOf(8, 3))};
    f.setUp(fen);
    f.limits.lines = 3;
    f.limits.rootMoves = {chosen[0], chosen[1]};
    f.limits.rootMoveCount = 2;
    const std::string restricted = f.search(5);
    EXPECT_TRUE(restricted == "a2a3" || restricted == "h2h3") << restricted;

    f.limits = SearchLimits{};
    f.setUp(fen);
    EXPECT_EQ(f.search(5), plainMove);
    EXPECT_EQ(f.searcher->statistics.nodes, plainNodes);

    // e1e8: no move of this position.
    f.limits.rootMoves = {makeMoveRecord(squareOf(5, 1), squareOf(5, 8))};
    f.limits.rootMoveCount = 1;
    f.setUp(fen);
    EXPECT_EQ(f.search(5), plainMove);
    EXPECT_EQ(f.searcher->statistics.nodes, plainNodes);
}

// Whatever stops the search, the move left is legal and the game is back at
// its root. A time limit of 0 stops at the first clock reading (node 4,096).
TEST(Search, ResultIsAlwaysALegalMove) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
        "4k3/8/8/8/1b6/8/3P4/4K3 w",  // pinned pawn
        "4k3/8/8/8/8/8/3q4/4K3 w",    // in check
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
        // A bare king to move that is not worse: the root must not stand pat.
        "8/8/6k1/7p/7K/8/8/8 w",
        "8/8/3k4/3P4/8/8/8/7K b",
        "8/8/6k1/p7/K7/8/8/8 w",
    };
    for (const char* fen : fens) {
        for (const std::uint32_t limit : {0u, NO_TIME_LIMIT}) {
            SearchFixture f;
            f.setUp(fen);
            f.search(limit == 0 ? 64 : 4, limit);
            EXPECT_TRUE(f.bestMoveIsLegal()) << fen << " limit " << limit;
            EXPECT_EQ(f.game->currentPly, 0) << fen;
            EXPECT_TRUE(f.game->isOk()) << fen;
            if (limit == 0) {
                EXPECT_LE(f.searcher->statistics.nodes, 4095u) << fen;
            }
        }
    }
}

// A game played on after a draw by rule still gets a move.
TEST(Search, DrawnRootStillYieldsAMove) {
    SearchFixture f;
    f.setUp("4k3/8/8/8/8/8/8/4K1N1 w");
    EXPECT_TRUE(f.game->current().stateFlags & MATERIAL_DRAW);
    f.search(3);
    EXPECT_TRUE(f.bestMoveIsLegal());
}

// Near the end of the game record (ply records and move slots) nodes are
// scored statically: the search never writes past either limit.
TEST(Search, StaysInsideTheGameRecord) {
    struct Case {
        int ply;
        int listOffset;
    };
    const Case cases[] = {
        {MAX_PLIES - 4, 0},
        {10, MOVE_STACK_SIZE - 2 * MAX_MOVES_PER_POSITION - 100},
    };
    for (const Case& c : cases) {
        SearchFixture f;
        ASSERT_TRUE(setUpPosition(*f.game, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w"));
        // Move the root record far up the game record.
        PlyRecord& from = f.game->plies[0];
        PlyRecord& to = f.game->plies[c.ply];
        PlyRecord* previous = to.previous;
        to = from;
        to.previous = previous;
        to.listStart = to.listEnd = f.game->moveStack.data() + c.listOffset;
        f.game->currentPly = static_cast<std::uint16_t>(c.ply);
        f.searcher->renewTable();
        markEndOfGame(*f.game, f.generator);
        f.search(5);
        EXPECT_TRUE(f.bestMoveIsLegal()) << c.ply;
        EXPECT_EQ(f.game->currentPly, c.ply);
    }
}

// updatePv(3, m) with row 4 holding x y: row 3 reads m x y, row 4 is empty.
TEST(Search, PrincipalVariationTakesTheRowBelow) {
    SearchFixture f;
    Searcher& searcher = *f.searcher;
    const Move m = makeMoveRecord(E2, E4), x = makeMoveRecord(E7, E5), y = makeMoveRecord(G1, F3);
    searcher.updatePv(5, y);
    searcher.updatePv(4, x);
    searcher.updatePv(3, m);
    const PvTable& pv = searcher.pvTable();
    EXPECT_TRUE(pv[3][3].sameIdentity(m));
    EXPECT_TRUE(pv[3][4].sameIdentity(x));
    EXPECT_TRUE(pv[3][5].sameIdentity(y));
    EXPECT_TRUE(pv[3][6].isEmpty());
    for (int column = 4; column < PV_PLIES; ++column) EXPECT_TRUE(pv[4][column].isEmpty());
    searcher.updatePv(PV_PLIES, m);  // beyond the table: nothing happens
}
