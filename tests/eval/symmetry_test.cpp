// The colour-symmetry oracle: a position and its colour-flipped twin (ranks
// mirrored, colours swapped, the other side to move) must score the same for
// the side to move, under any window.
//
// The twin keeps every piece in its piece-list slot. The design is not
// symmetric under a flip that reassigns slots: the early-move count reads the
// queen's slot and the slots of the a-, b-, g- and h-pawns of the initial
// setup, whatever pawn now stands in them, and king and pawn against king
// takes its pawn from the first occupied pawn slot. Setting the twin up from
// a flipped FEN string would place the pieces in a different order and so
// in different slots (the early-move test below shows the slot reading).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "eval/eval_support.h"
#include "support/position.h"

namespace {

class EvalSymmetry : public ::testing::Test {
protected:
    void expectSymmetric(const std::string& label) {
        setUpColourFlipped(*game, *twin);
        const int windows[][2] = {{WIDE_ALPHA, WIDE_BETA}, {-50, 50}, {-400, -200}, {200, 400}, {0, 1}};
        for (const auto& w : windows) {
            EXPECT_EQ(evaluator.evaluate(game->current(), w[0], w[1]), evaluator.evaluate(twin->current(), w[0], w[1]))
                << label << " window " << w[0] << ".." << w[1] << "\n  position " << placementOf(*game)
                << "\n  twin     " << placementOf(*twin);
        }
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<Game> twin = std::make_unique<Game>();
    Evaluator evaluator;
};

}  // namespace

TEST_F(EvalSymmetry, ChosenPositionsScoreAsTheirColourFlippedTwins) {
    for (const EvalFixture& c : EVAL_FIXTURES) {
        if (*c.fen)
            ASSERT_TRUE(setUpPosition(*game, c.fen)) << c.fen;
        else
            game->resetToStartPosition();
        ASSERT_TRUE(playMoves(*game, c.moves)) << c.moves;
        expectSymmetric(std::string(c.fen) + " " + c.moves);
    }
}

TEST_F(EvalSymmetry, RandomGamesScoreAsTheirColourFlippedTwins) {
    constexpr int GAMES = 12;
    constexpr int MAX_GAME_PLIES = 120;
    MoveGenerator generator;
    std::mt19937 random(20240601);
    for (int g = 0; g < GAMES; ++g) {
        game->resetToStartPosition();
        for (int ply = 0; ply < MAX_GAME_PLIES && playRandomLegalMove(*game, generator, random); ++ply) {
            expectSymmetric("game " + std::to_string(g) + " ply " + std::to_string(ply));
        }
    }
}
