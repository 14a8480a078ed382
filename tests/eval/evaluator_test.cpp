// The evaluation driver: the initial position, the lazy exit, the limit of
// the positional part and the hand-off to king and pawn against king.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "eval/eval_support.h"
#include "eval/king_pawn.h"
#include "support/position.h"

namespace {

class EvalDriver : public ::testing::Test {
protected:
    void setUp(const char* fen) { ASSERT_TRUE(setUpPosition(*game, fen)) << fen; }
    PlyRecord& ply() { return game->current(); }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    Evaluator evaluator;
};

}  // namespace

TEST_F(EvalDriver, InitialPositionScoresZeroForEitherSide) {
    game->resetToStartPosition();
    EXPECT_EQ(evaluateWide(evaluator, *game), 0);
    setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b");
    EXPECT_EQ(evaluateWide(evaluator, *game), 0);
    // Every part is zero on its own, not only their sum.
    evaluator.bind(ply());
    EXPECT_EQ(evaluator.materialBalance(), 0);
    EXPECT_EQ(evaluator.positionalScore(), 0);
}

TEST_F(EvalDriver, LazyExitReturnsTheMaterialBalanceAlone) {
    // A queen up after 1.e4: D = 975, equal imbalances, trade bonus
    // 100 - 2300 / 32 = 29.
    setUp("rnb1kbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w");
    EXPECT_EQ(evaluator.evaluate(ply(), -100, 100), 1004);
    const int full = evaluateWide(evaluator, *game);
    EXPECT_NE(full, 1004) << "the full score should carry a positional part";
    // Black to move sees the mirror of it.
    setUp("rnb1kbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b");
    EXPECT_EQ(evaluator.evaluate(ply(), -100, 100), -1004);
}

TEST_F(EvalDriver, PositionalPartIsLimitedTo150) {
    // Six passed pawns on the seventh rank against a lone king.
    setUp("k7/2PPPPPP/8/8/8/8/8/4K3 w");
    evaluator.bind(ply());
    const int material = evaluator.materialBalance();
    ASSERT_GT(evaluator.positionalScore(), 150);
    EXPECT_EQ(evaluateWide(evaluator, *game), material + 150);

    setUp("k7/2PPPPPP/8/8/8/8/8/4K3 b");
    evaluator.bind(ply());
    EXPECT_EQ(evaluateWide(evaluator, *game), evaluator.materialBalance() - 150);
}

// The lazy exit may skip the positional part only when the full score lies
// on the same side of the window: a fail-low stays a fail-low, a fail-high a
// fail-high, and a score inside the window is the full score.
TEST_F(EvalDriver, LazyExitNeverCrossesTheWindow) {
    const int windows[][2] = {{-50, 50}, {100, 300}, {-300, -100}, {400, 900}, {-900, -400}, {0, 1}};
    MoveGenerator generator;
    std::mt19937 random(7);
    for (int g = 0; g < 8; ++g) {
        game->resetToStartPosition();
        for (int n = 0; n < 120 && playRandomLegalMove(*game, generator, random); ++n) {
            const int full = evaluateWide(evaluator, *game);
            for (const auto& w : windows) {
                const int lazy = evaluator.evaluate(ply(), w[0], w[1]);
                if (full <= w[0])
                    EXPECT_LE(lazy, w[0]) << placementOf(*game);
                else if (full >= w[1])
                    EXPECT_GE(lazy, w[1]) << placementOf(*game);
                else
                    EXPECT_EQ(lazy, full) << placementOf(*game);
            }
        }
    }
}

TEST_F(EvalDriver, KingAndPawnAgainstKingGoesToItsOwnRules) {
    // No rule decides: material 100 plus the kings' race 2 * (5 - 2) + 8 - 6.
    setUp("7k/8/8/8/8/8/4P3/4K3 w");
    EXPECT_EQ(evaluateWide(evaluator, *game), 108);
    // A second white pawn: the ordinary evaluation takes over again.
    setUp("7k/8/8/8/8/8/3PP3/4K3 w");
    Colour strong = WHITE;
    Colour weak = BLACK;
    EXPECT_FALSE(eval::isKingPawnVsKing(game->board, strong, weak));
    // So does a knight beside the lone king.
    setUp("6nk/8/8/8/8/8/4P3/4K3 w");
    EXPECT_FALSE(eval::isKingPawnVsKing(game->board, strong, weak));
}

// Kings missing (a position the game refuses to play, but the evaluator may
// be handed before the check): the tables must not be read out of range, and
// king and pawn against king must not be recognised without kings.
TEST_F(EvalDriver, PositionWithoutKingsIsEvaluatedSafely) {
    setUp("7q/8/8/8/8/8/P7/8 w");
    Colour strong = WHITE;
    Colour weak = BLACK;
    EXPECT_FALSE(eval::isKingPawnVsKing(game->board, strong, weak));
    evaluateWide(evaluator, *game);
    setUp("8/8/8/8/8/8/P7/7R w");
    evaluateWide(evaluator, *game);
}
