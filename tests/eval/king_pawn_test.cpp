// King and pawn against king: the rules, the positional term, the lazy exit
// and the fifty-move scaling.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "eval/eval_support.h"
#include "eval/king_pawn.h"
#include "support/position.h"

using eval::KingPawnVerdict;

namespace eval {
// Verdicts by name in failure messages.
void PrintTo(KingPawnVerdict v, std::ostream* os) {
    *os << (v == KingPawnVerdict::Win ? "Win" : v == KingPawnVerdict::Draw ? "Draw" : "Material");
}
}  // namespace eval

namespace {

// The evaluator lives through all cases of one test, so later cases run with whatever it kept from
// earlier ones. The second game holds the mirrored or flipped twin while the first keeps the
// original.
class EvalKingPawn : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    void setUp(const std::string& fen) { ASSERT_TRUE(setUpPosition(*game, fen)) << fen; }
    KingPawnVerdict verdict() {
        Colour strong = WHITE;
        Colour weak = BLACK;
        // Recognition has to come before the ending is built, because it settles which colour owns
        // the pawn: the last case of Rules has a black pawn although strong starts as WHITE.
        // EXPECT is used since a function that returns a value cannot hold a fatal assertion.
        EXPECT_TRUE(eval::isKingPawnVsKing(game->board, strong, weak)) << placementOf(*game);
        return eval::kingPawnRules(eval::makeKingPawnEnding(game->current(), game->board, strong, weak));
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<Game> twin = std::make_unique<Game>();
    Evaluator evaluator;
};

}  // namespace

TEST_F(EvalKingPawn, Rules) {
    struct Case {
        const char* fen;
        KingPawnVerdict verdict;
        const char* why;
    };
    // The race cases compare the lone king's steps to the promotion square with the pawn's moves,
    // one step less for the king if it moves first. From e5 to a8 it needs four against the pawn's
    // three, a win with white to move; with black to move it is three against three and the pawn
    // is caught. Material means that no rule decided, so the score starts from the pawn's value.
    const Case cases[] = {
        {"8/8/8/P7/8/8/8/4K2k w", KingPawnVerdict::Win, "the king on h1 is outside the pawn's square"},
        {"8/8/8/P3k3/8/8/8/K7 w", KingPawnVerdict::Win, "four steps to a8 against three"},
        {"8/8/8/P3k3/8/8/8/K7 b", KingPawnVerdict::Material, "black to move reaches the square"},
        {"8/8/8/8/8/8/k3P3/7K w", KingPawnVerdict::Win, "with the double push five moves to e8 against six"},
        {"8/8/8/8/8/8/k3P3/7K b", KingPawnVerdict::Material, "black to move catches it"},
        {"8/8/8/4k3/4P3/8/8/K7 w", KingPawnVerdict::Draw, "king right in front of the pawn"},
        {"8/8/4k3/8/4P3/8/8/K7 w", KingPawnVerdict::Draw, "king two squares in front"},
        {"k7/8/8/8/P2K4/8/8/8 w", KingPawnVerdict::Draw, "the corner of the rook pawn"},
        {"8/1K6/8/P1k5/8/8/8/8 b", KingPawnVerdict::Win, "king on b7 escorts the a-pawn"},
        {"8/8/8/Pk6/8/8/8/K7 w", KingPawnVerdict::Draw, "king beside the a-pawn takes it or reaches the corner"},
        {"8/8/8/P7/1k6/8/8/K7 b", KingPawnVerdict::Material, "king behind the a-pawn"},
        // The mirror image of the a-pawn corner: a king ahead of the h-pawn
        // draws just the same.
        {"7k/8/8/8/4K2P/8/8/8 w", KingPawnVerdict::Draw, "the corner of the h-pawn"},
        {"8/6K1/8/5k1P/8/8/8/8 b", KingPawnVerdict::Win, "king on g7 escorts the h-pawn"},
        {"8/8/8/6kP/8/8/8/7K w", KingPawnVerdict::Draw, "king beside the h-pawn"},
        {"4k3/8/4K3/8/4P3/8/8/8 w", KingPawnVerdict::Win, "key square two in front of the pawn"},
        {"4k3/8/3K4/8/4P3/8/8/8 b", KingPawnVerdict::Win, "key square d6"},
        {"4k3/8/8/4K3/4P3/8/8/8 w", KingPawnVerdict::Material, "e5 is no key square before the middle"},
        {"8/2k5/8/3KP3/8/8/8/8 w", KingPawnVerdict::Material, "d5 beside the pawn is none either"},
        {"8/3k4/8/4P3/3K4/8/8/8 b", KingPawnVerdict::Material, "behind the pawn"},
        {"3k4/5K2/4P3/8/8/8/8/8 b", KingPawnVerdict::Win, "past the middle the square beside the pawn's front counts"},
        {"3k4/8/4PK2/8/8/8/8/8 b", KingPawnVerdict::Material, "beside the pawn does not"},
        {"8/8/8/8/4p3/8/3k4/7K w", KingPawnVerdict::Win, "black's pawn past the middle, its king on d2"},
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(verdict(), c.verdict) << c.fen << ": " << c.why;
    }
}

// Each score is a base of 600, 0 or 100 for the verdict, plus twice the difference of the kings'
// distances to the square in front of the pawn, plus 8 less the pawn's distance to promotion. That
// last distance counts single steps, so a pawn on e2 is 6 away here although the race rule credits
// it with the double push. The sum is negated when the side to move is the one without the pawn.
TEST_F(EvalKingPawn, ScoresWithPositionalTerm) {
    struct Case {
        const char* fen;
        int score;
        const char* why;
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/4P3/4K3 w", 108, "material 100, kings 5 and 2 from e3, pawn 6 from e8: 2 * 3 + 8 - 6"},
        {"7k/8/8/8/8/8/4P3/4K3 b", -108, "the same for black to move"},
        {"8/8/8/P7/8/8/8/4K2k w", 609, "win 600, kings 7 and 5 from a6, pawn 3 from a8: 2 * 2 + 8 - 3"},
        {"8/8/8/P7/8/8/8/4K2k b", -609, "the same for black to move"},
        {"k7/8/8/8/P2K4/8/8/8 w", 4, "draw 0, both kings 3 from a5, pawn 4 from a8: 0 + 8 - 4"},
        {"8/8/8/8/8/8/4p3/K6k w", -609,
         "black's e-pawn runs: -600, kings 4 and 3 from e1, pawn 1 from e1: -(2 + 8 - 1)"},
    };
    for (const Case& c : cases) {
        setUp(c.fen);
        EXPECT_EQ(evaluateWide(evaluator, *game), c.score) << c.fen << ": " << c.why;
    }
}

TEST_F(EvalKingPawn, LazyExitSkipsTermAndScaling) {
    setUp("8/8/8/P7/8/8/8/4K2k w");
    // Set by hand after the set-up, so that the scaling has something to take off: half of 60 is
    // 30.
    game->current().fiftyCounter = 60;
    // 600 lies 500 above the window: the verdict alone.
    EXPECT_EQ(evaluator.evaluate(game->current(), -100, 100), 600);
    // Inside the margin: 600 + 9, less 30 for the counter.
    EXPECT_EQ(evaluator.evaluate(game->current(), 500, 560), 579);
    // The window decides only whether the term and the scaling are worked out; it does not clip
    // the result. The call above returned the same 579 although its upper bound was 560.
    EXPECT_EQ(evaluateWide(evaluator, *game), 579);
}

TEST(EvalFiftyMoveScale, PullsLargeScoresTowardZero) {
    struct Case {
        int score;
        int counter;
        int expected;
    };
    // The cases pin down three limits. A score of at most 150 in size is left alone, half the
    // counter is taken off rounded down (1 gives 0), and the counter has no more effect beyond
    // 100, so 255 also costs 50. The step at the limit is sharp: 150 stays 150, but 151 becomes
    // 101.
    const Case cases[] = {
        {640, 60, 610},  {640, 100, 590}, {640, 255, 590},   {640, 0, 640},     {640, 1, 640}, {-640, 60, -610},
        {150, 100, 150}, {151, 100, 101}, {-150, 100, -150}, {-151, 100, -101}, {0, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval::fiftyMoveScale(static_cast<std::int16_t>(c.score), static_cast<std::uint8_t>(c.counter)),
                  c.expected)
            << c.score << " at counter " << c.counter;
    }
}

// The rules know no left or right: mirroring the files (a <-> h) keeps the
// score, which ties the h-pawn rules to the a-pawn rules and the g-file key
// squares to the b-file ones. Swapping the colours keeps it too. Every
// placement of the kings is tried against a pawn on the a-, b- and c-file.
TEST_F(EvalKingPawn, ScoreIsSymmetricUnderFileMirrorAndColourFlip) {
    int placements = 0;
    for (int pawnFile = 1; pawnFile <= 3; ++pawnFile) {
        for (int pawnRank = 2; pawnRank <= 7; ++pawnRank) {
            const Square pawn = squareOf(pawnFile, pawnRank);
            for (int strongKing = A1; strongKing <= H8; ++strongKing) {
                if (!isPlayingSquare(strongKing) || strongKing == pawn) continue;
                for (int weakKing = A1; weakKing <= H8; ++weakKing) {
                    // Kings on the same or on touching squares are skipped as impossible. The
                    // square test stands first, so distance is asked only for squares of the
                    // board.
                    if (!isPlayingSquare(weakKing) || weakKing == pawn || distance(weakKing, strongKing) < 2) continue;
                    game->clearGame();
                    game->board.putPiece(static_cast<Square>(strongKing), KING, WHITE);
                    game->board.putPiece(static_cast<Square>(weakKing), KING, BLACK);
                    game->board.putPiece(pawn, PAWN, WHITE);
                    for (const Colour side : {WHITE, BLACK}) {
                        // The board is filled once and set up for each side in turn, since only
                        // the side to move changes.
                        game->setUpFromBoard(side);
                        const int score = evaluateWide(evaluator, *game);
                        setUpFileMirrored(*game, *twin);
                        // Scores are seen from the side to move. Mirroring keeps that side and
                        // flipping hands the move to the other colour together with the pawn, so
                        // both twins must give the same sign as well as the same size. ASSERT
                        // stops at the first mismatch instead of reporting thousands.
                        ASSERT_EQ(evaluateWide(evaluator, *twin), score)
                            << placementOf(*game) << " mirrored " << placementOf(*twin);
                        setUpColourFlipped(*game, *twin);
                        ASSERT_EQ(evaluateWide(evaluator, *twin), score)
                            << placementOf(*game) << " flipped " << placementOf(*twin);
                        ++placements;
                    }
                }
            }
        }
    }
    // Guards against filters that skip too much, which would let the test pass without comparing
    // anything. The 18 pawn squares leave 63000 king placements, or 126000 with both sides to
    // move.
    EXPECT_GT(placements, 60000);
}
