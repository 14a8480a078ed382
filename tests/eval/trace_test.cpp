// The evaluation's account of itself: the traced evaluation is the search's
// evaluation, its rows add up to the score, a colour-flipped twin has the
// parts of the two colours swapped, and the lazy exit, the positional limit
// and king and pawn against king show as the evaluator takes them.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "eval/eval_support.h"
#include "eval/king_pawn.h"
#include "eval/tables.h"
#include "eval/trace.h"
#include "support/position.h"

namespace {

using eval::EvalTrace;
using eval::Term;

constexpr Term ALL_TERMS[] = {
    Term::material,      Term::imbalance,   Term::tradeBonus,      Term::pieceSquare,  Term::doubledPawns,
    Term::isolatedPawns, Term::passedPawns, Term::bishopPair,      Term::castling,     Term::development,
    Term::earlyMoves,    Term::pawnStorm,   Term::knights,         Term::bishops,      Term::rooks,
    Term::queens,        Term::king,        Term::positionalLimit, Term::kingPawnRule, Term::kingPawnRace,
    Term::fiftyMovePull,
};
static_assert(std::size(ALL_TERMS) == eval::TERM_COUNT);

int whiteView(int score, const Game& game) { return game.current().sideToMove == WHITE ? score : -score; }

// The sum of the rows a table shows.
int shownSum(const EvalTrace& trace) {
    int sum = 0;
    for (const Term t : ALL_TERMS) {
        if (trace.applies(t)) sum += trace.difference(t);
    }
    return sum;
}

class EvalTraceTest : public ::testing::Test {
protected:
    void setUpFixture(const EvalFixture& c) {
        if (*c.fen)
            ASSERT_TRUE(setUpPosition(*game, c.fen)) << c.fen;
        else
            game->resetToStartPosition();
        ASSERT_TRUE(playMoves(*game, c.moves)) << c.moves;
    }

    // The traced evaluation of the current position with the window wide open.
    EvalTrace traced(Game& g, int& score) {
        EvalTrace trace;
        score = evaluator.evaluate(g.current(), WIDE_ALPHA, WIDE_BETA, trace);
        return trace;
    }

    void expectAccountAddsUp(const std::string& label) {
        int score = 0;
        const EvalTrace trace = traced(*game, score);
        EXPECT_EQ(score, evaluateWide(evaluator, *game)) << label;
        EXPECT_EQ(trace.whiteScore(), whiteView(score, *game)) << label;
        // Rows left out of the table hold nothing.
        EXPECT_EQ(shownSum(trace), trace.whiteScore()) << label;
        EXPECT_FALSE(trace.lazyExitTaken()) << label;
    }

    void expectTwinSwapsColours(const std::string& label) {
        setUpColourFlipped(*game, *twin);
        int score = 0;
        int twinScore = 0;
        const EvalTrace trace = traced(*game, score);
        const EvalTrace twinTrace = traced(*twin, twinScore);
        EXPECT_EQ(trace.isKingPawnEnding(), twinTrace.isKingPawnEnding()) << label;
        for (const Term t : ALL_TERMS) {
            EXPECT_EQ(trace.part(t, WHITE), twinTrace.part(t, BLACK)) << label << ": " << eval::termName(t);
            EXPECT_EQ(trace.part(t, BLACK), twinTrace.part(t, WHITE)) << label << ": " << eval::termName(t);
        }
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<Game> twin = std::make_unique<Game>();
    Evaluator evaluator;
};

TEST_F(EvalTraceTest, FixturesAddUpAndMirror) {
    for (const EvalFixture& c : EVAL_FIXTURES) {
        setUpFixture(c);
        const std::string label = std::string(c.fen) + " " + c.moves;
        expectAccountAddsUp(label);
        expectTwinSwapsColours(label);
    }
}

TEST_F(EvalTraceTest, RandomGamesAddUpAndMirror) {
    constexpr int GAMES = 10;
    constexpr int MAX_GAME_PLIES = 150;
    MoveGenerator generator;
    std::mt19937 random(20261214);
    for (int g = 0; g < GAMES; ++g) {
        game->resetToStartPosition();
        for (int ply = 0; ply < MAX_GAME_PLIES && playRandomLegalMove(*game, generator, random); ++ply) {
            const std::string label = "game " + std::to_string(g) + " ply " + std::to_string(ply);
            expectAccountAddsUp(label);
            expectTwinSwapsColours(label);
        }
    }
}

// Every term of the middlegame shows up somewhere in the fixtures: a trace
// that forgot to report one would pass the sums only by chance.
TEST_F(EvalTraceTest, FixturesReachEveryTerm) {
    std::array<bool, eval::TERM_COUNT> seen{};
    for (const EvalFixture& c : EVAL_FIXTURES) {
        setUpFixture(c);
        int score = 0;
        const EvalTrace trace = traced(*game, score);
        for (const Term t : ALL_TERMS) {
            if (trace.part(t, WHITE) != 0 || trace.part(t, BLACK) != 0) seen[static_cast<int>(t)] = true;
        }
    }
    for (const Term t : ALL_TERMS) {
        if (t == Term::positionalLimit || t == Term::fiftyMovePull) continue;  // tested on their own below
        EXPECT_TRUE(seen[static_cast<int>(t)]) << eval::termName(t);
    }
}

// A queen up after 1.e4 (EvalDriver's case): outside a narrow window the
// material alone is the score, and the table shows only its rows.
TEST_F(EvalTraceTest, LazyExitShowsTheMaterialAlone) {
    ASSERT_TRUE(setUpPosition(*game, "rnb1kbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w"));
    EvalTrace trace;
    const int score = evaluator.evaluate(game->current(), -100, 100, trace);
    EXPECT_EQ(score, 1004);
    EXPECT_TRUE(trace.lazyExitTaken());
    EXPECT_EQ(shownSum(trace), 1004);
    EXPECT_TRUE(trace.applies(Term::tradeBonus));
    EXPECT_FALSE(trace.applies(Term::pieceSquare));
    EXPECT_EQ(trace.difference(Term::tradeBonus), 29);
}

// Six passed pawns against a lone king: the limit takes off what white's
// positional part has beyond 150, from white's column.
TEST_F(EvalTraceTest, PositionalLimitCutsTheFavouredSide) {
    for (const char* fen : {"k7/2PPPPPP/8/8/8/8/8/4K3 w", "k7/2PPPPPP/8/8/8/8/8/4K3 b"}) {
        ASSERT_TRUE(setUpPosition(*game, fen));
        evaluator.bind(game->current());
        const int unlimited = evaluator.positionalScore();
        int score = 0;
        const EvalTrace trace = traced(*game, score);
        EXPECT_EQ(trace.part(Term::positionalLimit, WHITE), eval::POSITIONAL_LIMIT - unlimited) << fen;
        EXPECT_EQ(trace.part(Term::positionalLimit, BLACK), 0) << fen;
        EXPECT_EQ(trace.whiteScore(), whiteView(score, *game)) << fen;
    }
}

// King and pawn against king: the material and the rule's row together are
// the verdict (a win 600, a draw 0, else the material), in the pawn's column.
TEST_F(EvalTraceTest, KingPawnRuleRowsGiveTheVerdict) {
    int endings = 0;
    for (const EvalFixture& c : EVAL_FIXTURES) {
        setUpFixture(c);
        Colour strong = WHITE;
        Colour weak = BLACK;
        if (!eval::isKingPawnVsKing(game->board, strong, weak)) continue;
        ++endings;
        const PlyRecord& ply = game->current();
        const eval::KingPawnEnding e = eval::makeKingPawnEnding(ply, game->board, strong, weak);
        const int verdict = eval::verdictScore(eval::kingPawnRules(e), e);
        int score = 0;
        const EvalTrace trace = traced(*game, score);
        ASSERT_TRUE(trace.isKingPawnEnding()) << c.fen;
        EXPECT_EQ(trace.difference(Term::material) + trace.difference(Term::kingPawnRule), whiteView(verdict, *game))
            << c.fen;
        EXPECT_EQ(trace.part(Term::kingPawnRule, weak), 0) << c.fen;
        EXPECT_FALSE(trace.applies(Term::pieceSquare)) << c.fen;
    }
    EXPECT_GE(endings, 8);
}

// A won ending late in a fifty-move count: the pull comes off the winner.
TEST_F(EvalTraceTest, FiftyMovePullComesOffTheSideAhead) {
    for (const char* fen : {"4k3/8/4K3/8/4P3/8/8/8 w", "8/8/8/4p3/8/4k3/8/4K3 b"}) {
        ASSERT_TRUE(setUpPosition(*game, fen));
        game->current().fiftyCounter = 60;
        int score = 0;
        const EvalTrace trace = traced(*game, score);
        const Colour winner = score > 0 ? game->current().sideToMove : game->current().opponent;
        EXPECT_EQ(trace.part(Term::fiftyMovePull, winner), -30) << fen;
        EXPECT_EQ(trace.part(Term::fiftyMovePull, opponentOf(winner)), 0) << fen;
        EXPECT_EQ(trace.whiteScore(), whiteView(score, *game)) << fen;
    }
}

}  // namespace
