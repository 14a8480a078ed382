// Castling from Chess960 starts: which castlings the rules allow, where king
// and rook end, which rights remain, and how the move is written and read.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/keys.h"
#include "board/notation.h"
#include "movegen/legal_moves.h"
#include "support/position.h"

namespace {

// The notations of the UCI front end: standard chess read in both forms,
// and Chess960's king taking its rook.
constexpr CastlingNotation KING_STEP_READING_BOTH{CastlingForm::KING_STEP, true};
constexpr CastlingNotation KING_TAKES_ROOK{CastlingForm::KING_TAKES_ROOK, true};

struct CastlingCase {
    const char* name;
    const char* fen;
    const char* moves;     // played first, in king-takes-rook form
    const char* castling;  // the castling asked about, king takes rook
    const char* after;     // the FEN after it; null when it is not legal
};
void PrintTo(const CastlingCase& c, std::ostream* out) { *out << c.name; }

class Chess960Castling : public testing::TestWithParam<CastlingCase> {
protected:
    void SetUp() override { initKeys(); }

    void setUp(const std::string& fen) { ASSERT_TRUE(setUpFen(*game, fen)) << fen; }

    // Plays a legal move named in either castling form; false when none is.
    bool play(const std::string& text) {
        for (const Move& m : legalMoves(*game, generator)) {
            if (text == moveToText(*game, m, KING_TAKES_ROOK)) {
                game->makeMove(m);
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    MoveGenerator generator;
};

}  // namespace

TEST_P(Chess960Castling, FollowsTheRules) {
    const CastlingCase& c = GetParam();
    setUp(c.fen);
    std::istringstream moves(c.moves);
    for (std::string m; moves >> m;) ASSERT_TRUE(play(m)) << m;
    const std::string before = writeFen(*game, 1).data();
    const bool legal = play(c.castling);
    ASSERT_EQ(legal, c.after != nullptr);
    if (!legal) return;
    const std::string fen = writeFen(*game, 1).data();
    EXPECT_EQ(fen.substr(0, fen.rfind(' ')), c.after);
    EXPECT_TRUE(game->isOk());
    // Taking castling back restores the position and its board exactly.
    game->takeBack();
    EXPECT_EQ(writeFen(*game, 1).data(), before);
    EXPECT_TRUE(game->isOk());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Chess960Castling,
    testing::Values(
        // King and rook swap squares; the king does not move; the rook is
        // already on its destination, on either wing.
        CastlingCase{"SwapSquares", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1"},
        CastlingCase{"KingStays", "4k3/8/8/8/8/8/8/6KR w H - 0 1", "", "g1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1"},
        CastlingCase{"RookStaysLong", "4k3/8/8/8/8/8/8/3R2K1 w D - 0 1", "", "g1d1", "4k3/8/8/8/8/8/8/2KR4 b - - 1"},
        CastlingCase{"RookStaysShort", "4k3/8/8/8/8/8/8/1K3R2 w F - 0 1", "", "b1f1", "4k3/8/8/8/8/8/8/5RK1 b - - 1"},
        CastlingCase{"BlackLong", "1rk5/8/8/8/8/8/8/4K3 b b - 0 1", "", "c8b8", "2kr4/8/8/8/8/8/8/4K3 w - - 1"},
        // Every square either piece crosses or lands on must be empty.
        CastlingCase{"OwnPieceBetween", "4k3/8/8/8/8/8/8/1K1N1R2 w F - 0 1", "", "b1f1", nullptr},
        CastlingCase{"EnemyOnKingsSquare", "4k3/8/8/8/8/8/8/1K3Rn1 w F - 0 1", "", "b1f1", nullptr},
        CastlingCase{"EnemyOnRooksSquare", "4k3/8/8/8/8/8/8/R2n1K2 w A - 0 1", "", "f1a1", nullptr},
        // The rook may cross an attacked square, the king may not; nor may
        // it castle out of check or into one the rook was hiding.
        CastlingCase{"RookPathAttacked", "1r2k3/8/8/8/8/8/8/R4K2 w A - 0 1", "", "f1a1",
                     "1r2k3/8/8/8/8/8/8/2KR4 b - - 1"},
        CastlingCase{"KingPathAttacked", "4r1k1/8/8/8/8/8/8/R4K2 w A - 0 1", "", "f1a1", nullptr},
        CastlingCase{"OutOfCheck", "5rk1/8/8/8/8/8/8/5K1R w H - 0 1", "", "f1h1", nullptr},
        CastlingCase{"RookShieldedTheKing", "7k/8/8/8/8/8/8/qRK5 w B - 0 1", "", "c1b1", nullptr},
        // The check the castled rook gives along the rank.
        CastlingCase{"RookGivesCheck", "8/8/8/8/8/8/8/k1K3R1 w G - 0 1", "", "c1g1", "8/8/8/8/8/8/8/k4RK1 b - - 1"},
        // A right is lost with its rook, moved or taken, and stays lost.
        CastlingCase{"RookMovedAndBack", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "g1g2 e8e7 g2g1 e7e8", "f1g1", nullptr},
        CastlingCase{"RookTaken", "4k3/8/8/8/8/8/1b6/R4K1R b AH - 0 1", "b2a1", "f1a1", nullptr},
        CastlingCase{"RookTakenOtherStays", "4k3/8/8/8/8/8/1b6/R4K1R b AH - 0 1", "b2a1", "f1h1",
                     "4k3/8/8/8/8/8/8/b4RK1 b - - 1"},
        CastlingCase{"OtherRookStays", "4k3/8/8/8/8/8/8/R4K1R w AH - 0 1", "a1a2 e8e7", "f1h1",
                     "8/4k3/8/8/8/8/R7/5RK1 b - - 3"},
        // X-FEN: K names the outermost rook, a file letter an inner one.
        CastlingCase{"XFenInnerRook", "4k3/8/8/8/8/8/8/1R2K1RR w G - 0 1", "", "e1g1",
                     "4k3/8/8/8/8/8/8/1R3RKR b - - 1"},
        CastlingCase{"XFenOutermostBlocked", "4k3/8/8/8/8/8/8/1R2K1RR w K - 0 1", "", "e1h1", nullptr},
        CastlingCase{"XFenOutermostQueenSide", "4k3/8/8/8/8/8/8/1R2K1RR w Q - 0 1", "", "e1b1",
                     "4k3/8/8/8/8/8/8/2KR2RR b - - 1"}),
    [](const testing::TestParamInfo<CastlingCase>& param) { return std::string(param.param.name); });

// The standard start writes castling as the king's step unless king takes
// rook is asked for, and reads both whenever a front end may send either.
TEST(Chess960Notation, WritesAndReadsBothForms) {
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    const char* fields[] = {"r3k2r/8/8/8/8/8/8/R3K2R", "w", "KQkq", "-"};
    FenPosition position;
    ASSERT_EQ(readFen(fields, 4, position), nullptr);
    setUpFromFen(*game, position);
    generator.generateAllMoves(game->current());
    const Move shortCastling = makeMoveRecord(E1, G1);
    EXPECT_STREQ(moveToText(*game, shortCastling, STANDARD_CASTLING), "e1g1");
    EXPECT_STREQ(moveToText(*game, shortCastling, KING_TAKES_ROOK), "e1h1");
    // Read in the king's step only, unless both forms are asked for or the
    // king taking its rook is the written form.
    EXPECT_TRUE(isLegalMoveText(*game, "e1g1", STANDARD_CASTLING));
    EXPECT_FALSE(isLegalMoveText(*game, "e1h1", STANDARD_CASTLING));
    for (const CastlingNotation notation : {KING_STEP_READING_BOTH, KING_TAKES_ROOK}) {
        for (const char* text : {"e1g1", "e1h1", "e1c1", "e1a1"}) {
            EXPECT_TRUE(isLegalMoveText(*game, text, notation)) << text;
        }
    }
    // An ordinary move keeps its own text: a rook on h1 going to g1 is no
    // castling, nor is a king's step to f1.
    EXPECT_TRUE(makeMoveFromText(*game, "e1f1", KING_STEP_READING_BOTH));
    EXPECT_EQ(game->board.kingSquare(WHITE), F1);
}

// Along a line, castling is recognised from the kings and rights as they
// change: the last e1g1 of this line is a rook's, after castling.
TEST(Chess960Notation, LinesFollowKingsAndRights) {
    initKeys();
    auto game = std::make_unique<Game>();
    const char* fields[] = {"4k3/8/8/8/8/8/8/R3K2R", "w", "KQ", "-"};
    FenPosition position;
    ASSERT_EQ(readFen(fields, 4, position), nullptr);
    setUpFromFen(*game, position);
    Move line[16] = {makeMoveRecord(E1, G1), makeMoveRecord(E8, E7), makeMoveRecord(G1, H1), makeMoveRecord(E7, E8),
                     makeMoveRecord(F1, E1), makeMoveRecord(E8, E7), makeMoveRecord(E1, G1)};
    EXPECT_STREQ(lineToText(*game, line, STANDARD_CASTLING), " e1g1 e8e7 g1h1 e7e8 f1e1 e8e7 e1g1");
    EXPECT_STREQ(lineToText(*game, line, KING_TAKES_ROOK), " e1h1 e8e7 g1h1 e7e8 f1e1 e8e7 e1g1");
}
