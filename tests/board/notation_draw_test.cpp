// Coordinate notation and the draws by rule.
#include <gtest/gtest.h>

#include <memory>

#include "board/draw.h"
#include "board/keys.h"
#include "board/notation.h"
#include "movegen/generator.h"
#include "support/position.h"

namespace {

class NotationTest : public ::testing::Test {
protected:
    void SetUp() override { initKeys(); }
    // Fills the move list of the current ply. The text tests search that list, so this must run
    // again after each set-up or move.
    void generate() { generator.generateAllMoves(game->current()); }
    std::unique_ptr<Game> game = std::make_unique<Game>();
    MoveGenerator generator;
};

}  // namespace

TEST(Notation, MoveToText) {
    struct Case {
        Move move;
        const char* text;
    };
    // The third argument is the square of a pawn taken en passant, the fourth the promotion piece.
    // Only the promotion shows in the text, as a small letter; castling is written as the king's
    // own move.
    const Case cases[] = {
        {makeMoveRecord(E2, E4), "e2e4"},
        {makeMoveRecord(D7, D8, 0, QUEEN), "d7d8q"},
        {makeMoveRecord(E1, G1), "e1g1"},
        {makeMoveRecord(E5, D6, D5), "e5d6"},
        {makeMoveRecord(A7, A8, 0, KNIGHT), "a7a8n"},
    };
    for (const Case& c : cases) EXPECT_STREQ(moveToText(c.move), c.text);
}

TEST_F(NotationTest, LineToText) {
    // The zeroed entries are empty moves, and the first of them ends the line.
    Move row[16] = {};
    EXPECT_STREQ(lineToText(*game, row, STANDARD_CASTLING), "");
    row[0] = makeMoveRecord(E2, E4);
    row[1] = makeMoveRecord(E7, E5);
    row[2] = makeMoveRecord(G1, F3);
    EXPECT_STREQ(lineToText(*game, row, STANDARD_CASTLING), " e2e4 e7e5 g1f3");
    // A full row has no empty move to stop at, so the text must end after the sixteenth. Each move
    // takes six characters, a space and five for the promotion.
    for (Move& m : row) m = makeMoveRecord(A7, A8, 0, QUEEN);
    EXPECT_EQ(std::string(lineToText(*game, row, STANDARD_CASTLING)).size(), 16u * 6);
}

TEST_F(NotationTest, LegalMoveTextCompareFiveCharacters) {
    ASSERT_TRUE(setUpPosition(*game, "4k3/8/8/8/8/8/4P3/4K3 w"));
    generate();
    EXPECT_TRUE(isLegalMoveText(*game, "e2e4", STANDARD_CASTLING));
    // Only five characters are compared: a fifth one spoils a four-letter move.
    EXPECT_FALSE(isLegalMoveText(*game, "e2e4x", STANDARD_CASTLING));
    EXPECT_FALSE(isLegalMoveText(*game, "E2E4", STANDARD_CASTLING));
    EXPECT_FALSE(isLegalMoveText(*game, "e2e5", STANDARD_CASTLING));
    EXPECT_FALSE(isLegalMoveText(*game, "", STANDARD_CASTLING));

    ASSERT_TRUE(setUpPosition(*game, "7k/4P3/8/8/8/8/8/4K3 w"));
    generate();
    EXPECT_TRUE(isLegalMoveText(*game, "e7e8q", STANDARD_CASTLING));
    // The sixth character lies beyond the comparison, so the 1 goes unnoticed.
    EXPECT_TRUE(isLegalMoveText(*game, "e7e8q1", STANDARD_CASTLING));
    // The promotion letter is required, must be small and must follow the target square directly.
    for (const char* bad : {"e7e8Q", "e7e8", "e7e8=q"})
        EXPECT_FALSE(isLegalMoveText(*game, bad, STANDARD_CASTLING)) << bad;
    // A move marked illegal is passed over by the user-move test only.
    game->current().listStart->flags |= MOVE_ILLEGAL;
    // Copied into a string, so the text stays the same whatever the later calls do.
    const std::string first = moveToText(*game->current().listStart);
    EXPECT_FALSE(isLegalMoveText(*game, first.c_str(), STANDARD_CASTLING));
    EXPECT_TRUE(makeMoveFromText(*game, first.c_str(), STANDARD_CASTLING));
    EXPECT_EQ(game->currentPly, 1);
    EXPECT_FALSE(makeMoveFromText(*game, "a1a1", STANDARD_CASTLING));
}

TEST_F(NotationTest, FiftyMoveRule) {
    // The rook and pawn keep the material sufficient, so only the move counter can make this a
    // draw.
    ASSERT_TRUE(setUpPosition(*game, "4k3/8/8/8/8/8/4P3/R3K3 w"));
    game->current().fiftyCounter = 99;
    EXPECT_FALSE(checkDrawByRule(*game, game->current(), 0));
    // The counter runs in half-moves: 99 is still play, 100 is the draw.
    game->current().fiftyCounter = 100;
    EXPECT_TRUE(checkDrawByRule(*game, game->current(), 0));
    EXPECT_EQ(gameStatus(*game), STATUS_FIFTY_MOVE_DRAW);
    game->current().fiftyCounter = 99;
    // A pawn move sets the counter back to 0, where another move would have brought it from 99 to
    // 100.
    ASSERT_TRUE(playMoves(*game, "e2e3"));
    EXPECT_EQ(game->current().fiftyCounter, 0);
}

TEST_F(NotationTest, InsufficientMaterial) {
    struct Case {
        const char* fen;
        bool drawn;
    };
    // Drawn are the bare kings and a single bishop or knight on one side. A pawn, a rook, two
    // knights, or a knight on each side is enough to play on.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w", true},    {"4k3/8/8/8/8/8/8/3BK3 w", true},  {"4k3/8/8/8/8/8/8/3NK3 b", true},
        {"3bk3/8/8/8/8/8/8/4K3 w", true},   {"3nk3/8/8/8/8/8/8/4K3 w", true},  {"4k3/8/8/8/8/8/4P3/3BK3 w", false},
        {"3nk3/8/8/8/8/8/8/3NK3 w", false}, {"4k3/8/8/8/8/8/8/3RK3 w", false}, {"4k3/8/8/8/8/8/8/2NNK3 w", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(setUpPosition(*game, c.fen));
        EXPECT_EQ(isInsufficientMaterial(game->current()), c.drawn) << c.fen;
    }
}

TEST_F(NotationTest, ThreefoldRepetitionInTheGame) {
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    int ply = 0;
    for (const char* m : moves) {
        // Each new ply needs its own move list before a text can be matched against it.
        generate();
        ASSERT_TRUE(makeMoveFromText(*game, m, STANDARD_CASTLING));
        ++ply;
        const bool drawn = checkDrawByRule(*game, game->current(), 0);
        // Ply 4 brings the start position back for the first time, which is counted but is no
        // draw. Ply 8 brings its third occurrence.
        if (ply == 4) {
            EXPECT_EQ(game->current().repetitionCount, 1);
        }
        EXPECT_EQ(drawn, ply == 8) << "after ply " << ply;
    }
    EXPECT_EQ(gameStatus(*game), STATUS_REPETITION_DRAW);
    // Resignation comes before the repetition, which still stands on the board.
    game->resigned = 1;
    EXPECT_EQ(gameStatus(*game), STATUS_RESIGNED);
}

TEST_F(NotationTest, RepetitionWithinTheSearchIsImmediate) {
    ASSERT_TRUE(playMoves(*game, "g1f3 g8f6 f3g1 f6g8"));
    // With 4 as the last argument the first return already counts as a draw; with 0, as in the
    // game test above, it takes a second.
    EXPECT_TRUE(checkRepetition(*game, game->current(), 4));
    // Different castling rights make different positions.
    PlyRecord a = game->plies[0];
    PlyRecord b = game->plies[0];
    b.castlingRights = 14;
    EXPECT_FALSE(isSamePosition(a, b));
    // The two plies have different move counters, which play no part in the comparison.
    EXPECT_TRUE(isSamePosition(a, game->plies[4]));
}
