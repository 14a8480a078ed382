// Attack tests and check detection from the move made.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "board/attack.h"
#include "board/keys.h"
#include "movegen/generator.h"
#include "support/position.h"

namespace {

class AttackTest : public ::testing::Test {
protected:
    void SetUp() override { initKeys(); }
    std::unique_ptr<Game> game = std::make_unique<Game>();
    const Board& board() const { return game->board; }

    // Plays the moves from a set-up position and returns the check count and
    // checker that setCheckFlags finds for the side now to move.
    int checksAfter(const char* fen, const char* moves, Square& checker) {
        EXPECT_TRUE(setUpPosition(*game, fen)) << fen;
        EXPECT_TRUE(playMoves(*game, moves)) << moves;
        int count = 0;
        setCheckFlags(game->current(), count, checker);
        return count;
    }
};

}  // namespace

TEST_F(AttackTest, PawnsAreFoundFirst) {
    ASSERT_TRUE(setUpPosition(*game, "4k3/8/8/8/8/3P4/8/4RK2 w"));
    Square attacker = 0;
    ASSERT_TRUE(isAttacked(board(), E4, WHITE, attacker));
    EXPECT_EQ(attacker, D3);
}

TEST_F(AttackTest, KingAdjacencyAndBlockedLines) {
    ASSERT_TRUE(setUpPosition(*game, "7k/8/8/8/8/N7/8/R3K3 w"));
    for (const Square s : {D2, E2, F2}) EXPECT_TRUE(isAttacked(board(), s, WHITE)) << int(s);
    // The rook on a1 is blocked by its own knight on a3.
    EXPECT_FALSE(isAttacked(board(), A8, WHITE));
    EXPECT_TRUE(isAttacked(board(), A2, WHITE));
}

TEST_F(AttackTest, MobilityCountsCapturesOfTheGivenColour) {
    ASSERT_TRUE(setUpPosition(*game, "4k3/p7/8/8/8/8/8/RN2K3 w"));
    EXPECT_EQ(countOrthogonalMobility(board(), A1, BLACK), 6);
    EXPECT_EQ(countDiagonalMobility(board(), A1, BLACK), 7);
}

TEST_F(AttackTest, CheckDetection) {
    struct Case {
        const char* fen;
        const char* moves;
        int count;
        Square checker;
    };
    const Case cases[] = {
        // Knight move uncovering a rook: double check, the rook reported last.
        {"4k3/8/8/8/4N3/8/8/4RK2 w", "e4d6", 2, E1},
        // Castling with the rook checking along the f-file.
        {"5k2/8/8/8/8/8/8/4K2R w", "e1g1", 1, F1},
        // A rook moving up the file: one direct check, not counted twice.
        {"4k3/8/8/8/8/8/4R3/K7 w", "e2e5", 1, E5},
        // A rook retreating along the line it checks on gives one check.
        {"4k3/8/8/4R3/8/8/8/K7 w", "e5e2", 1, E2},
        // En passant opening the diagonal from b3 to g8.
        {"6k1/8/8/3pP3/8/1B6/8/K7 w", "e5d6", 1, B3},
        // No check.
        {"4k3/8/8/8/8/8/8/R3K3 w", "a1a2", 0, 0},
    };
    for (const Case& c : cases) {
        Square checker = 0;
        // The en-passant case needs the double push to be made first.
        if (std::string(c.moves) == "e5d6") {
            ASSERT_TRUE(setUpPosition(*game, "6k1/3p4/8/4P3/8/1B6/8/K7 b"));
            ASSERT_TRUE(playMoves(*game, "d7d5 e5d6"));
            int count = 0;
            setCheckFlags(game->current(), count, checker);
            EXPECT_EQ(count, c.count) << c.fen;
            EXPECT_EQ(checker, c.checker) << c.fen;
            continue;
        }
        EXPECT_EQ(checksAfter(c.fen, c.moves, checker), c.count) << c.fen << " " << c.moves;
        EXPECT_EQ(checker, c.checker) << c.fen << " " << c.moves;
        EXPECT_EQ(game->current().inCheck(), c.count > 0);
        EXPECT_EQ((game->current().stateFlags & DOUBLE_CHECK) != 0, c.count > 1);
    }
}

TEST_F(AttackTest, LeftKingInCheckAfterPinnedPieceMoves) {
    // The bishop on e2 is pinned by the rook on e8; moving it is illegal.
    ASSERT_TRUE(setUpPosition(*game, "4r1k1/8/8/8/8/8/4B3/4K3 w"));
    ASSERT_TRUE(playMoves(*game, "e2d3"));
    EXPECT_TRUE(leftKingInCheck(game->current()));
    game->takeBack();
    ASSERT_TRUE(playMoves(*game, "e1d1"));
    EXPECT_FALSE(leftKingInCheck(game->current()));
}

TEST_F(AttackTest, PathClear) {
    ASSERT_TRUE(setUpPosition(*game, "r3k3/8/8/8/8/8/P7/R3K3 w"));
    EXPECT_FALSE(isPathClear(board(), A1, A8, 10));
    EXPECT_TRUE(isPathClear(board(), A1, A2, 10));
    EXPECT_TRUE(isPathClear(board(), E1, A1, -1));
    EXPECT_FALSE(isPathClear(board(), A1, A8, 1));
    EXPECT_TRUE(isPathClear(board(), A1, D1, 1));
}

// The piece-list attack test against the line-walking one, on every square
// for both colours, along random games: pawns racing to promote (promoted
// pieces keep pawn slots, a third knight borrows one), open middlegames and
// bare endings.
TEST_F(AttackTest, PieceListTestAgreesWithTheLineWalk) {
    constexpr int GAMES_PER_POSITION = 6;
    constexpr int PLIES_PER_GAME = 120;
    const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
        "4k3/PPPP4/8/8/8/8/4pppp/4K3 w",
        "n3k3/1P6/8/8/8/8/6p1/4K2N b",
    };
    std::mt19937 random(11);
    MoveGenerator generator;
    int positions = 0;
    for (const char* start : starts) {
        for (int g = 0; g < GAMES_PER_POSITION; ++g) {
            ASSERT_TRUE(setUpPosition(*game, start)) << start;
            for (int ply = 0; ply < PLIES_PER_GAME && game->hasRoomForPly(); ++ply) {
                for (int s = 0; s < BOARD_SIZE; ++s) {
                    if (!isPlayingSquare(s)) continue;
                    for (const Colour a : SIDES) {
                        Square attacker = 0;
                        ASSERT_EQ(isAttacked(board(), s, a), isAttacked(board(), s, a, attacker))
                            << placementOf(*game) << " square " << s << " colour " << a;
                    }
                }
                ++positions;
                PlyRecord& here = game->current();
                generator.generateAllMoves(here);
                const int count = here.moveCountInList();
                if (count == 0) break;
                game->makeMove(here.listStart[std::uniform_int_distribution<int>(0, count - 1)(random)]);
                if (leftKingInCheck(game->current())) break;
            }
        }
    }
    EXPECT_GT(positions, 500);
}
