// The mailbox geometry, the board's piece operations and the start position.
#include <gtest/gtest.h>

#include <memory>

#include "board/board.h"
#include "board/game.h"

TEST(Geometry, RelationTable) {
    // Each row gives a pair of squares and the value expected for going from a to b. On a shared
    // line the value is one step of that line, however far apart the squares are: A1 to H8 gives
    // 11, not 77. A knight jump gives the whole jump, so A1 to B3 is 1 file plus 2 ranks, 21.
    // Equal squares, border squares and unrelated pairs such as A1 to B4 give 0.
    struct Case {
        int a, b, expected;
    };
    const Case cases[] = {
        {A1, H8, 11}, {H8, A1, -11}, {A1, H1, 1},  {A1, A8, 10}, {A1, B3, 21}, {A1, C2, 12},
        {H1, 30, 0},  {A1, B2, 11},  {A1, C3, 11}, {A1, A1, 0},  {E4, D5, 9},  {E4, B1, -11},
        {E4, F6, 21}, {E4, C3, -12}, {A1, B4, 0},  {22, 0, 0},   {0, 22, 0},   {H8, 120, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(relation(c.a, c.b), c.expected) << c.a << "->" << c.b;
}

TEST(Geometry, FilesRanksAndDistance) {
    EXPECT_EQ(fileOf(A1), 1);
    EXPECT_EQ(rankOf(A1), 1);
    EXPECT_EQ(fileOf(H8), 8);
    EXPECT_EQ(rankOf(H8), 8);
    // A border square has file 0 and rank 0, so real files and ranks start at 1.
    EXPECT_EQ(fileOf(30), 0);
    EXPECT_EQ(rankOf(30), 0);
    EXPECT_EQ(distance(A1, H8), 7);
    // A diagonal step counts once: distance is the larger of the file and rank differences, not
    // their sum.
    EXPECT_EQ(distance(E1, F2), 1);
    // Every knight jump from a playing square stays inside the array.
    for (int s = 0; s < BOARD_SIZE; ++s) {
        // The longest jump is 21 either way, so the bounds 1 and 120 hold only if the playing
        // squares lie within 22 to 99.
        if (!isPlayingSquare(s)) continue;
        for (const int k : knightOffsets) {
            EXPECT_GE(s + k, 1);
            EXPECT_LE(s + k, 120);
        }
    }
}

TEST(Board, StartPosition) {
    Board b;
    b.setStartPieces();
    for (const Colour c : SIDES) {
        EXPECT_EQ(b.pieceLists[c].total, 16);
        // Indexed by piece type: entry 0 belongs to no piece and stays 0, and the others add up to
        // 16.
        const std::uint8_t expected[7] = {0, 8, 2, 2, 2, 1, 1};
        for (int t = 0; t < 7; ++t) EXPECT_EQ(b.pieceLists[c].counts[t], expected[t]);
    }
    EXPECT_EQ(b.kingSquare(WHITE), E1);
    EXPECT_EQ(b.kingSquare(BLACK), E8);
    const SquareRecord& h1 = b.at(H1);
    EXPECT_EQ(h1.pieceType, ROOK);
    EXPECT_EQ(h1.colour, WHITE);
    EXPECT_EQ(h1.listIndex, 3);
    EXPECT_EQ(h1.square, H1);
    EXPECT_EQ(b.at(30).colour, OFF_BOARD);
    EXPECT_EQ(b.at(E4).colour, EMPTY);
}

TEST(Board, PutPieceSlots) {
    Board b;
    ASSERT_TRUE(b.putPiece(E1, KING, WHITE));
    ASSERT_TRUE(b.putPiece(B1, KNIGHT, WHITE));
    ASSERT_TRUE(b.putPiece(G1, KNIGHT, WHITE));
    // A third knight spills into the first free pawn slot.
    ASSERT_TRUE(b.putPiece(C3, KNIGHT, WHITE));
    EXPECT_EQ(b.at(C3).listIndex, 8);
    EXPECT_EQ(b.count(WHITE, KNIGHT), 3);
    // The third knight took one of the pawns' own slots, so seven pawns fill what is left of them.
    for (int f = 1; f <= 7; ++f) ASSERT_TRUE(b.putPiece(squareOf(f, 4), PAWN, WHITE));
    // Slots 6..15 are now all in use: a fourth knight finds none.
    EXPECT_FALSE(b.putPiece(D5, KNIGHT, WHITE));
    EXPECT_EQ(b.at(D5).colour, EMPTY);
    // Only seven pawns stand on the board, yet an eighth is refused because a knight holds its
    // slot.
    EXPECT_FALSE(b.putPiece(H6, PAWN, WHITE));
    // A second king has no slot; an occupied or border square takes nothing.
    EXPECT_FALSE(b.putPiece(E8, KING, WHITE));
    EXPECT_FALSE(b.putPiece(E1, QUEEN, BLACK));
    EXPECT_FALSE(b.putPiece(30, QUEEN, BLACK));
    // One king, three knights and seven pawns make 11; the refused pieces must not have been
    // counted.
    EXPECT_EQ(b.pieceLists[WHITE].total, 11);
}

TEST(Game, ConstructionAndSetUp) {
    auto game = std::make_unique<Game>();
    const PlyRecord& r = game->current();
    EXPECT_EQ(game->currentPly, 0);
    EXPECT_EQ(r.sideToMove, WHITE);
    EXPECT_EQ(r.castlingRights, 15);
    // Pawns count 100, rooks 500 and the queen 975; the king adds nothing.
    EXPECT_EQ(r.material[WHITE], 4075);
    EXPECT_EQ(r.material[BLACK], 4075);
    EXPECT_EQ(r.key, 0u);
    // One hex digit per square with the a-file lowest: 4, 2, 3, 5, 6, 3, 2, 4 from a1 to h1. Black
    // pieces add 8, so a rook is C on the eighth rank.
    EXPECT_EQ(r.rankCodes[0], 0x42365324u);
    EXPECT_EQ(r.rankCodes[7], 0xCABEDBACu);
    EXPECT_TRUE(game->isOk());

    game->clearGame();
    game->board.putPiece(E1, KING, WHITE);
    game->board.putPiece(A1, ROOK, WHITE);
    game->board.putPiece(E8, KING, BLACK);
    // The ply record is worked out from the board, so the pieces have to be placed before this
    // call.
    game->setUpFromBoard(BLACK);
    // Only the white king and the a1 rook stand at home, which leaves the single bit 2, white's
    // queen side.
    EXPECT_EQ(game->current().castlingRights, 2);
    EXPECT_EQ(game->current().sideToMove, BLACK);
    EXPECT_EQ(game->current().material[WHITE], 500);
    EXPECT_TRUE(game->isOk());
}

TEST(Game, Killers) {
    PlyRecord r;
    const Move m1 = makeMoveRecord(E2, E4), m2 = makeMoveRecord(D2, D4), m3 = makeMoveRecord(G1, F3);
    r.storeKiller(m1);
    EXPECT_EQ(r.killerCount, 1);
    EXPECT_TRUE(r.killers[0].sameIdentity(m1));
    r.storeKiller(m2);
    EXPECT_TRUE(r.killers[1].sameIdentity(m2));
    // With both slots taken, a new killer replaces the second and leaves the first alone.
    r.storeKiller(m3);
    EXPECT_TRUE(r.killers[0].sameIdentity(m1));
    EXPECT_TRUE(r.killers[1].sameIdentity(m3));
    // Storing the second killer again swaps it to the front.
    r.storeKiller(m3);
    EXPECT_TRUE(r.killers[0].sameIdentity(m3));
    EXPECT_TRUE(r.killers[1].sameIdentity(m1));
}

TEST(Game, LowMaterial) {
    auto game = std::make_unique<Game>();
    struct Case {
        const char* pieces;  // white pieces placed beside the kings
        bool low;
    };
    // By piece values QPPP comes to 1275 and is low, while QRP comes to 1575 and is not.
    const Case cases[] = {{"RBPPPP", true}, {"RRB", false}, {"Q", true},
                          {"QRP", false},   {"QPPP", true}, {"QRR", false}};
    for (const Case& c : cases) {
        game->clearGame();
        game->board.putPiece(E1, KING, WHITE);
        game->board.putPiece(E8, KING, BLACK);
        int square = A3;
        // Pieces go on neighbouring squares from a3 on; the longest string has six letters and
        // ends at f3, so it stays on the rank.
        for (const char* p = c.pieces; *p; ++p, ++square) {
            const PieceType t = *p == 'R' ? ROOK : *p == 'B' ? BISHOP : *p == 'Q' ? QUEEN : PAWN;
            game->board.putPiece(static_cast<Square>(square), t, WHITE);
        }
        game->setUpFromBoard(WHITE);
        EXPECT_EQ(game->current().hasLowMaterial(WHITE), c.low) << c.pieces;
    }
}
