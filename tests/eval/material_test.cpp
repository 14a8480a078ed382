// The material balance: imbalance and trade bonus.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "eval/eval_support.h"
#include "eval/material.h"
#include "support/position.h"

namespace {

// Needs no evaluator: the material functions are called directly on the board and the current ply.
class EvalMaterial : public ::testing::Test {
protected:
    void setUp(const std::string& fen) { ASSERT_TRUE(setUpPosition(*game, fen)) << fen; }
    std::unique_ptr<Game> game = std::make_unique<Game>();
};

// White's second rank with n pawns from the a-file on.
std::string pawnRank(int n) { return std::string(n, 'P') + (n < 8 ? std::to_string(8 - n) : ""); }

}  // namespace

// Every own pawn above five adds 6 per knight and takes 12 per rook; below
// five the other way round.
TEST_F(EvalMaterial, ImbalanceFollowsOwnPawns) {
    for (int pawns = 0; pawns <= 8; ++pawns) {
        setUp("4k3/8/8/8/8/8/" + pawnRank(pawns) + "/RN2K1NR w");
        // Two knights and two rooks make -12 per pawn above five: 60 with no pawns, 0 with five
        // and -36 with eight.
        EXPECT_EQ(eval::imbalance(game->board, WHITE), (2 * 6 - 2 * 12) * (pawns - 5)) << pawns << " pawns";
        setUp("4k3/8/8/8/8/8/" + pawnRank(pawns) + "/1N2K2R w");
        EXPECT_EQ(eval::imbalance(game->board, WHITE), (6 - 12) * (pawns - 5)) << pawns << " pawns";
        // Black has no pawns either, but without knights or rooks there is nothing to weigh, so
        // the result is 0 and not a bonus for missing pawns.
        EXPECT_EQ(eval::imbalance(game->board, BLACK), 0);
    }
}

TEST_F(EvalMaterial, TradeBonus) {
    struct Case {
        const char* fen;
        int bonus;  // for the side to move
        const char* why;
    };
    // A lead below 500 earns the bonus only with at least two pawns; from 500 on pawns do not
    // matter. The bonus is 100 less a 32nd of the trailing side's pieces, pawns left out, rounded
    // down: a rook gives 500 / 32 = 15, hence 85.
    const Case cases[] = {
        {"4k3/pppp4/8/8/8/8/PP6/R3K3 w", 100, "D = 300, two pawns, black has only pawns: 100 - 0"},
        {"4k3/ppp5/8/8/8/8/P7/R3K3 w", 0, "D = 300 with one pawn: no bonus"},
        {"4k3/pppp4/8/8/8/8/PP6/R3K3 b", -100, "the trailing side sees the negation"},
        {"2b1k3/pppp4/8/8/8/8/PP6/R1B1K3 w", 90, "black keeps a bishop: 100 - 325 / 32"},
        {"4k3/8/8/8/8/8/8/RN2K3 w", 100, "D = 825 needs no pawns"},
        {"1n2k3/8/8/8/8/8/8/RN2K3 w", 90, "D = 500 exactly counts as a clear lead"},
        {"r3k3/8/8/8/8/8/PPPPP3/1N2K3 w", 0, "ahead in material, behind in pieces: no bonus"},
        {"4k3/p7/8/8/8/8/8/1N2K3 w", 0, "D = 225 without two pawns"},
        {"1n2k3/pp6/8/8/8/8/PP6/1B2K3 w", 0, "even: |D| < 100"},
        {"r3k3/8/8/8/8/8/8/RB2K3 b", 0, "behind by 325, the side ahead has no pawns: no bonus"},
        {"r3k3/8/8/8/8/8/PP6/RB2K3 b", -85, "behind by 525: 500 / 32 - 100"},
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        const PlyRecord& ply = game->current();
        const Colour s = ply.sideToMove;
        // The difference must be taken for the same side that is passed on, as its sign tells
        // tradeBonus who leads. The index s ^ 1 relies on the colours being 0 and 1.
        const int d = ply.material[s] - ply.material[s ^ 1];
        EXPECT_EQ(eval::tradeBonus(ply, game->board, s, d), c.bonus) << c.fen << ": " << c.why;
    }
}

TEST_F(EvalMaterial, BalanceAddsDifferenceImbalanceAndBonus) {
    // D = 300; white: rook, two pawns: -12 * (2 - 5) = 36; black: four
    // pawns, no pieces: 0; trade bonus 100.
    setUp("4k3/pppp4/8/8/8/8/PP6/R3K3 w");
    // The colour argument sets the point of view, not the side to move: white is to move in both
    // calls, yet the result is 436 for white and -436 for black.
    EXPECT_EQ(eval::materialBalance(game->current(), game->board, WHITE), 300 + 36 + 100);
    EXPECT_EQ(eval::materialBalance(game->current(), game->board, BLACK), -300 - 36 - 100);
}
