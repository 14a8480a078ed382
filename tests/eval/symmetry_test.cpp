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

struct SymmetryCase {
    const char* fen;    // placement and side to move; empty: the initial position
    const char* moves;  // then played from it
};

// Openings with and without castling, open files, passed and doubled pawns,
// sheltered and exposed kings, endings, lone kings and king and pawn against
// king on every file.
const SymmetryCase symmetryCases[] = {
    {"", ""},
    {"", "e2e4"},
    {"", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1"},
    {"", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8"},
    {"", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 b8d7 d1d2"},
    {"", "e2e4 e7e5 e1e2 d8h4 a2a4 h7h6 h2h3"},
    {"", "b1c3 g8f6 c3e4 f6e4 d2d3 e4f6 c1g5 h7h6 g5f6 g7f6"},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w", ""},
    {"2r2rk1/pp3ppp/2n1p3/q2pP3/3P4/P1PB1N2/5PPP/R2QR1K1 b", ""},
    {"r4rk1/1pp2ppp/p1n5/4P3/1P1q4/P2B4/5PPP/R2QR1K1 w", ""},
    {"6k1/5ppp/8/3P4/8/8/5PPP/6K1 w", ""},
    {"8/1p3k2/p1p2p2/P1P2P2/1P6/6K1/8/8 b", ""},
    {"8/8/3k4/8/2PP4/8/5K2/8 w", ""},
    {"4k3/8/8/8/8/8/8/R3K3 b", ""},
    {"8/8/8/4k3/8/8/3QK3/8 w", ""},
    {"2kr4/ppp2ppp/8/8/8/8/PPP2PPP/2KR4 w", ""},
    {"r3k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R3K2R w", ""},
    {"3q2k1/5pp1/7p/8/8/7P/5PP1/3Q2K1 b", ""},
    {"rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b", ""},
    {"4k3/8/8/8/8/8/8/4K2R w", ""},
    {"8/8/8/8/8/2b5/1k6/K7 w", ""},
    // King and pawn against king, a pawn on every file, both sides to move.
    {"8/8/8/P7/8/8/8/4K2k w", ""},
    {"8/8/k7/8/1P6/8/8/4K3 b", ""},
    {"1k6/8/8/8/2P5/3K4/8/8 w", ""},
    {"8/8/4k3/8/3P4/8/3K4/8 b", ""},
    {"4k3/8/4K3/8/4P3/8/8/8 w", ""},
    {"8/8/8/8/8/5k2/5P2/5K2 b", ""},
    {"7k/8/8/6P1/8/8/8/K7 w", ""},
    {"7k/8/8/8/7P/8/8/4K3 b", ""},
    {"8/8/8/8/3k4/8/4p3/4K3 w", ""},
};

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
    for (const SymmetryCase& c : symmetryCases) {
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
