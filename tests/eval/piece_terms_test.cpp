// The piece terms: tables, tropism, open files, mobility, king shelter and
// the endgame king.
#include <gtest/gtest.h>

#include <memory>

#include "eval/eval_support.h"
#include "support/position.h"

namespace {

class EvalPieceTerms : public ::testing::Test {
protected:
    // Sets up the position and runs the positional part, so the file tables
    // the rook and queen terms read are filled.
    void setUp(const char* fen) {
        ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
        evaluator.bind(game->current());
        evaluator.positionalScore();
    }
    int term(Colour c, Square s) const { return evaluator.pieceTerms().pieceTerm(c, s); }
    int shelter(Colour c, Square s) const { return evaluator.pieceTerms().kingShelter(c, s); }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    Evaluator evaluator;
};

struct TermCase {
    const char* fen;
    Colour colour;
    Square square;
    int expected;
    const char* why;
};

}  // namespace

TEST_F(EvalPieceTerms, InitialKingsScoreAlike) {
    game->resetToStartPosition();
    evaluator.bind(game->current());
    evaluator.positionalScore();
    // Shelter 0, table -2 on e1 and e8, kings 7 apart: no tropism.
    EXPECT_EQ(shelter(WHITE, E1), 0);
    EXPECT_EQ(term(WHITE, E1), -2);
    EXPECT_EQ(term(BLACK, E8), -2);
    // Like pieces mirror one another.
    EXPECT_EQ(term(WHITE, B1), term(BLACK, B8));
    EXPECT_EQ(term(WHITE, C1), term(BLACK, C8));
    EXPECT_EQ(term(WHITE, H1), term(BLACK, H8));
    EXPECT_EQ(term(WHITE, D1), term(BLACK, D8));
    EXPECT_EQ(term(WHITE, E2), term(BLACK, E7));
}

TEST_F(EvalPieceTerms, KingShelter) {
    struct Case {
        const char* fen;
        Square king;
        int expected;
    };
    const Case cases[] = {
        {"q5k1/8/8/8/8/8/5PPP/6K1 w", G1, 0},      // an intact shield
        {"q5k1/8/8/8/8/8/5P1P/6K1 w", G1, -20},    // g2 gone, g3 empty: -6 - 4, doubled by the queen
        {"6k1/8/8/8/8/8/5P1P/6K1 w", G1, -10},     // the same without an enemy queen
        {"q5k1/8/8/8/8/8/5PNP/6K1 w", G1, -14},    // a knight on g2 shelters half: -3, g3 empty -4
        {"q5k1/8/8/8/8/6P1/5P1P/6K1 w", G1, -12},  // g2 empty, a pawn behind on g3: -6
        {"q5k1/8/8/8/8/6N1/5P1P/6K1 w", G1, -16},  // g2 empty, a knight on g3: -6 - 2
        {"q6k/8/8/8/8/8/6PP/7K w", H1, 0},         // in the corner the file beyond h is skipped
        {"q6k/8/8/8/8/8/6P1/7K w", H1, -20},
        {"q3k3/8/8/8/8/8/8/4K3 w", E1, -60},  // the worst shelter against a queen
        {"4k3/8/8/8/8/8/8/4K3 w", E1, -30},
        {"6k1/5ppp/8/8/8/8/8/Q5K1 w", G8, 0},  // black's shield, in front means downward
        {"6k1/5p1p/8/8/8/8/8/Q5K1 w", G8, -20},
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        const Colour colour = game->board.at(c.king).colour;
        EXPECT_EQ(shelter(colour, c.king), c.expected) << c.fen;
    }
}

TEST_F(EvalPieceTerms, TermsOfSinglePieces) {
    const TermCase cases[] = {
        {"4k3/8/8/8/8/8/8/4RK2 w", WHITE, E1, 20,
         "open file 6, enemy king on the file 10, no tropism at 7, mobility 11 squares: 5 * 7 / 8 = 4"},
        {"4k3/4p3/8/8/8/8/8/4RK2 w", WHITE, E1, 7, "half-open file 4, mobility 10 squares: 4 * 7 / 8 = 3"},
        {"7k/8/8/8/8/8/P7/RN2K3 w", WHITE, A1, -1, "half-open 4, boxed in: -6 * 7 / 8 truncates to -5"},
        {"7k/8/8/8/8/8/3P4/3QK3 w", WHITE, D1, 2, "queen on a half-open file 2, king 7 away: no tropism"},
        {"7k/6Q1/8/8/8/8/8/4K3 w", WHITE, G7, 28, "table 10, open file 2, tropism 10, open file by the king 6"},
        {"7k/8/8/8/8/8/1P1P4/2B1K3 w", WHITE, C1, -2, "table 1, boxed in by own pawns: -4 * 6 / 8 = -3"},
        {"7k/8/8/8/8/8/1p1p4/2B1K3 w", WHITE, C1, 0, "two captures count: -2 * 6 / 8 truncates to -1"},
        {"7k/8/5N2/8/8/8/8/4K3 w", WHITE, F6, 9, "table 4, two squares from the king 5"},
        {"8/8/8/8/4k3/8/8/R3K3 b", BLACK, E4, 65, "lone king: -table 8 + 20 * 3 - tropism 3"},
        {"8/8/8/8/4k3/8/8/R3K3 b", WHITE, E1, 5, "endgame king: -table 2 + tropism 3"},
    };
    for (const TermCase& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(term(c.colour, c.square), c.expected) << c.fen << ": " << c.why;
    }
}

// A pawn gains tropism only against a king that needs shelter, and only
// until it has passed the king's rank.
TEST_F(EvalPieceTerms, PawnStormTropism) {
    const TermCase cases[] = {
        {"r2qk3/8/8/8/4p3/8/PP2K3/8 b", BLACK, E4, 13, "table 10, king two away, rank 4 >= 2: 3"},
        {"r2qk3/8/8/8/4p3/5K2/PP6/8 b", BLACK, E4, 15, "king next to it: 5"},
        {"r2qk3/8/8/8/4pK2/8/PP6/8 b", BLACK, E4, 15, "king on the pawn's rank still counts"},
        {"r2qk3/8/8/3K4/4p3/8/PP6/8 b", BLACK, E4, 10, "the pawn has passed the king's rank"},
        {"r2qk3/8/8/8/4p3/8/P3K3/8 b", BLACK, E4, 10, "one white pawn: the king needs no shelter"},
    };
    for (const TermCase& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(term(c.colour, c.square), c.expected) << c.fen << ": " << c.why;
    }
}
