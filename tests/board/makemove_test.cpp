// Making and taking back moves, and the position keys they keep.
#include <gtest/gtest.h>

#include <memory>

#include "board/attack.h"
#include "board/keys.h"
#include "support/position.h"

namespace {

class MakeMoveTest : public ::testing::Test {
protected:
    // Expected keys below are built from these tables, so they must be filled before a test body
    // runs.
    void SetUp() override { initKeys(); }
    std::unique_ptr<Game> game = std::make_unique<Game>();
    const KeyTables& k = keyTables;
};

// Draws count up 1, 2, 3 and so on, so each draw can be recognised by its value in the composed
// number.
int sequenceIndex = 0;
int countingDraw() { return ++sequenceIndex; }

}  // namespace

TEST(Keys, Random64ComposesFiveDraws) {
    sequenceIndex = 0;
    // The first three draws land at bits 15, 30 and 45, the fourth at bit 60 (4 shifted by 60 is
    // 2^62) and the fifth at bit 0. Swapping any two draws would change the sum.
    const std::uint64_t expected = (1ull << 62) + 3ull * (1ull << 45) + 2ull * (1ull << 30) + (1ull << 15) + 5;
    EXPECT_EQ(random64(countingDraw), expected);
}

TEST_F(MakeMoveTest, DoublePushWithoutNeighbourHasNoEnPassantSquare) {
    ASSERT_TRUE(playMoves(*game, "e2e4"));
    const PlyRecord& r = game->plies[1];
    EXPECT_EQ(r.sideToMove, BLACK);
    // No black pawn stands beside e4, so no capture is possible and the square is left at 0.
    EXPECT_EQ(r.epSquare, 0);
    EXPECT_EQ(r.fiftyCounter, 0);
    EXPECT_EQ(r.castlingRights, 15);
    // The move and what it captured are kept in the record of the ply it was played from; the
    // record of the new ply starts with an empty move.
    EXPECT_EQ(game->plies[0].captured.colour, EMPTY);
    EXPECT_EQ(game->plies[0].movePlayed.identity(), makeMoveRecord(E2, E4).identity());
    EXPECT_EQ(r.movePlayed.identity(), 0u);
    // A null move only toggles the side.
    const std::uint64_t key = game->current().key;
    game->makeNullMove();
    EXPECT_EQ(game->current().key, key ^ k.sideKey);
    EXPECT_EQ(game->current().fiftyCounter, 1);
    EXPECT_EQ(game->nullMoveOnLine, 1);
    game->takeBackNullMove();
    EXPECT_EQ(game->nullMoveOnLine, 0);
}

TEST_F(MakeMoveTest, EnPassantSquareAndNullMoveKey) {
    // The white pawn on e5 stands beside f5 after the last double push, so this time the square
    // behind the pushed pawn is recorded.
    ASSERT_TRUE(playMoves(*game, "e2e4 d7d5 e4e5 f7f5"));
    EXPECT_EQ(game->current().epSquare, F6);
    const std::uint64_t key = game->current().key;
    game->makeNullMove();
    // Passing gives up the en passant chance, so its key component has to be taken out along with
    // the side toggle.
    EXPECT_EQ(game->current().key, key ^ k.sideKey ^ k.epKey[F6]);
    EXPECT_EQ(game->current().epSquare, 0);
    game->takeBackNullMove();
}

TEST_F(MakeMoveTest, TransposedMovesReturnToKeyZero) {
    ASSERT_TRUE(playMoves(*game, "g1f3 g8f6 f3g1 f6g8"));
    // The start position has key 0. Each knight's components are XORed in and out again and the
    // side key is toggled four times, so everything cancels.
    EXPECT_EQ(game->current().key, 0u);
}

TEST_F(MakeMoveTest, EnPassantCaptureAndTakeBack) {
    ASSERT_TRUE(setUpPosition(*game, "4k3/3p4/8/4P3/8/8/8/4K3 b"));
    ASSERT_TRUE(playMoves(*game, "d7d5"));
    EXPECT_EQ(game->current().epSquare, D6);
    // Taking back must return the pawn to this same list slot, not just to its square.
    const std::uint8_t slot = game->board.at(D5).listIndex;
    const std::int16_t blackMaterial = game->current().material[BLACK];
    ASSERT_TRUE(playMoves(*game, "e5d6"));
    // The set-up position is ply 0 and d7d5 leads to ply 1, so the capture is recorded there.
    EXPECT_EQ(game->plies[1].movePlayed.epPawnSquare, D5);
    // The captured pawn stands on d5, not on the target square d6, and has to be removed from
    // there.
    EXPECT_EQ(game->board.at(D5).colour, EMPTY);
    EXPECT_EQ(game->plies[1].captured.pieceType, PAWN);
    EXPECT_EQ(game->current().material[BLACK], blackMaterial - 100);
    EXPECT_EQ(game->current().fiftyCounter, 0);
    game->takeBack();
    EXPECT_TRUE(game->board.holds(D5, PAWN, BLACK));
    EXPECT_EQ(game->board.at(D5).listIndex, slot);
    EXPECT_TRUE(game->isOk());
}

TEST_F(MakeMoveTest, CastlingMovesTheRookAndKeepsSlots) {
    ASSERT_TRUE(setUpPosition(*game, "r3k2r/8/8/8/8/8/8/R3K2R w"));
    ASSERT_EQ(game->current().castlingRights, 15);
    const std::uint64_t before = game->current().key;
    ASSERT_TRUE(playMoves(*game, "e1g1"));
    EXPECT_TRUE(game->board.holds(G1, KING, WHITE));
    EXPECT_EQ(game->board.at(G1).listIndex, KING_SLOT);
    EXPECT_TRUE(game->board.holds(F1, ROOK, WHITE));
    // White's two rights are bits 1 and 2: 15 - 3 = 12, with black's rights untouched.
    EXPECT_EQ(game->current().castlingRights, 12);
    // Castling neither captures nor moves a pawn, so the counter goes up instead of being reset.
    EXPECT_EQ(game->current().fiftyCounter, 1);
    EXPECT_EQ(game->current().hasCastled[WHITE], 1);
    game->takeBack();
    EXPECT_TRUE(game->board.holds(E1, KING, WHITE));
    EXPECT_TRUE(game->board.holds(H1, ROOK, WHITE));
    EXPECT_EQ(game->current().key, before);

    // Queen side: the key changes by exactly these components.
    ASSERT_TRUE(playMoves(*game, "e1c1"));
    // Seven components change: the side to move, the king's two squares, the rook's two squares
    // and both of white's castling rights. One left out or applied twice would break the key.
    const std::uint64_t delta = k.sideKey ^ k.pieceKey[KING][WHITE][E1] ^ k.pieceKey[KING][WHITE][C1] ^
                                k.pieceKey[ROOK][WHITE][A1] ^ k.pieceKey[ROOK][WHITE][D1] ^ k.castlingKey[0] ^
                                k.castlingKey[1];
    EXPECT_EQ(game->current().key, before ^ delta);
}

TEST_F(MakeMoveTest, CastlingRightsLostByKingOrRookTaken) {
    ASSERT_TRUE(setUpPosition(*game, "r3k2r/8/8/8/8/8/8/R3K2R w"));
    ASSERT_TRUE(playMoves(*game, "e1f1"));
    EXPECT_EQ(game->current().castlingRights, 12);
    EXPECT_EQ(game->current().hasCastled[WHITE], 0);
    ASSERT_TRUE(playMoves(*game, "h8h1"));
    // The rook leaves h8, which removes black's king-side bit 4 from 12 and leaves 8. White had no
    // rights left to lose on h1.
    EXPECT_EQ(game->current().castlingRights, 8);
    EXPECT_TRUE(game->isOk());
}

TEST_F(MakeMoveTest, RookFromE1ToG1IsNoCastling) {
    ASSERT_TRUE(setUpPosition(*game, "4k3/8/8/8/8/8/8/K3R2R w"));
    const std::uint64_t before = game->current().key;
    // The squares are those of king-side castling, but a rook moves. The h1 rook must stay, and
    // only the moving rook and the side may change the key.
    ASSERT_TRUE(playMoves(*game, "e1g1"));
    EXPECT_TRUE(game->board.holds(H1, ROOK, WHITE));
    EXPECT_EQ(game->current().key, before ^ k.sideKey ^ k.pieceKey[ROOK][WHITE][E1] ^ k.pieceKey[ROOK][WHITE][G1]);
}

TEST_F(MakeMoveTest, PromotionWithCapture) {
    ASSERT_TRUE(setUpPosition(*game, "3r2k1/4P3/8/8/8/8/8/4K3 w"));
    const std::uint8_t slot = game->board.at(E7).listIndex;
    const std::uint8_t rookSlot = game->board.at(D8).listIndex;
    // Taken as a copy, so that the values from before the move are compared with those after it.
    const PlyRecord before = game->current();
    ASSERT_TRUE(playMoves(*game, "e7d8q"));
    const PlyRecord& r = game->current();
    EXPECT_EQ(r.material[BLACK], before.material[BLACK] - 500);
    // The queen's 975 comes in and the pawn's 100 goes out, a gain of 875.
    EXPECT_EQ(r.material[WHITE], before.material[WHITE] + 875);
    EXPECT_EQ(game->board.count(WHITE, PAWN), 0);
    EXPECT_EQ(game->board.count(WHITE, QUEEN), 1);
    EXPECT_EQ(game->board.pieceLists[WHITE].total, 2);
    EXPECT_EQ(game->board.pieceLists[BLACK].total, 1);
    // The new queen keeps the list slot of the pawn it replaces, which lets the take-back restore
    // the pawn there.
    EXPECT_EQ(game->board.at(D8).listIndex, slot);
    game->takeBack();
    EXPECT_TRUE(game->board.holds(E7, PAWN, WHITE));
    EXPECT_EQ(game->board.at(E7).listIndex, slot);
    EXPECT_TRUE(game->board.holds(D8, ROOK, BLACK));
    EXPECT_EQ(game->board.at(D8).listIndex, rookSlot);
    EXPECT_TRUE(game->isOk());
}
