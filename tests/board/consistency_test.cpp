// Long random walks of moves, null moves and take-backs, checked against the
// board's from-scratch consistency test, and odd positions that edit mode can
// produce, which must never take the generator or make/take-back out of bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "board/attack.h"
#include "board/keys.h"
#include "movegen/generator.h"
#include "search/perft.h"
#include "support/position.h"

namespace {

struct Snapshot {
    Board board;
    PlyRecord record;
};

Snapshot take(const Game& game) { return {game.board, game.current()}; }

void expectSame(const Snapshot& a, const Game& game) {
    EXPECT_EQ(std::memcmp(&a.board, &game.board, sizeof(Board)), 0);
    const PlyRecord& r = game.current();
    EXPECT_EQ(a.record.key, r.key);
    EXPECT_EQ(a.record.rankCodes, r.rankCodes);
    EXPECT_EQ(a.record.material, r.material);
    EXPECT_EQ(a.record.castlingRights, r.castlingRights);
    EXPECT_EQ(a.record.epSquare, r.epSquare);
    EXPECT_EQ(a.record.listStart, r.listStart);
}

// Generates the current list; returns the number of moves.
int generate(Game& game, MoveGenerator& generator) {
    generator.generateAllMoves(game.current());
    return game.current().moveCount;
}

}  // namespace

TEST(Consistency, RandomWalksTakeBackBitForBit) {
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    std::mt19937 rng(12345);
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w",
    };
    for (const char* fen : starts) {
        ASSERT_TRUE(setUpPosition(*game, fen));
        const Snapshot start = take(*game);
        for (int walk = 0; walk < 40; ++walk) {
            int made = 0;
            for (int step = 0; step < 60; ++step) {
                const int n = generate(*game, generator);
                if (n == 0) break;
                if (rng() % 8 == 0 && !game->nullMoveOnLine) {
                    game->makeNullMove();
                    ASSERT_TRUE(game->isOk());
                    game->takeBackNullMove();
                }
                const Move m = game->current().listStart[rng() % n];
                game->makeMove(m);
                ++made;
                ASSERT_TRUE(game->isOk()) << fen;
                if (leftKingInCheck(game->current()) || rng() % 5 == 0) {
                    game->takeBack();
                    --made;
                    ASSERT_TRUE(game->isOk());
                }
            }
            while (made-- > 0) game->takeBack();
            expectSame(start, *game);
            ASSERT_TRUE(game->isOk());
        }
    }
}

TEST(Consistency, OddPositionsStayInBounds) {
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    // Pawns on the first and last ranks, nine queens, missing kings, a king
    // left in check, touching kings.
    const char* positions[] = {
        "P3k2P/8/8/8/8/8/8/p3K2p w",   "QQQQQQQQ/8/8/8/8/8/8/Q3K2k w",
        "qqqqqqqq/q7/8/8/8/8/8/K6k b", "8/8/8/8/8/8/8/8 w",
        "4k3/8/8/8/8/8/8/R7 w",        "4k3/4R3/8/8/8/8/8/4K3 w",
        "8/8/8/3kK3/8/8/8/8 b",        "rnbqkbnr/PPPPPPPP/8/8/8/8/pppppppp/RNBQKBNR w",
    };
    for (const char* fen : positions) {
        ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
        for (int depth = 1; depth <= 3; ++depth) perft(*game, generator, depth);
        EXPECT_EQ(game->currentPly, 0);
        EXPECT_TRUE(game->isOk()) << fen;
    }
    // Random placements of up to 16 pieces a side; the fast count of the last
    // ply agrees with making every move there too.
    std::mt19937 rng(777);
    for (int trial = 0; trial < 300; ++trial) {
        game->clearGame();
        const int pieces = 2 + static_cast<int>(rng() % 30);
        for (int i = 0; i < pieces; ++i) {
            const Square s = squareOf(1 + static_cast<int>(rng() % 8), 1 + static_cast<int>(rng() % 8));
            const PieceType t = static_cast<PieceType>(1 + rng() % 6);
            game->board.putPiece(s, t, static_cast<Colour>(rng() % 2));
        }
        game->setUpFromBoard(static_cast<Colour>(rng() % 2));
        ASSERT_TRUE(game->isOk());
        ASSERT_EQ(perft(*game, generator, 2), perftByMaking(*game, generator, 2)) << placementOf(*game);
        ASSERT_TRUE(game->isOk());
    }
}

TEST(Consistency, RoomGuardsStopAtTheLimits) {
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    EXPECT_TRUE(game->hasRoomForPly());
    EXPECT_GT(maxPerftDepth(*game), 100);
    // Shuffle knights until the records run out; the guard must say so first.
    int made = 0;
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    while (game->hasRoomForPly()) {
        generate(*game, generator);
        ASSERT_TRUE(playMoves(*game, shuffle[made % 4]));
        ++made;
    }
    EXPECT_LT(game->currentPly, MAX_PLIES);
    EXPECT_FALSE(game->hasRoomForPlies(1));
    // Perft at the limit counts nothing instead of writing past the records.
    EXPECT_EQ(maxPerftDepth(*game), 0);
    EXPECT_EQ(perft(*game, generator, 2), 0u);
    EXPECT_TRUE(game->isOk());
}

TEST(Consistency, BulkCountingEqualsMakingEveryMove) {
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    // Pins, checks, en passant and castling from random walks of the
    // standard positions, plus odd placements: the fast count of the last ply
    // must equal making every move and asking whether it left the king attacked.
    std::mt19937 rng(4242);
    const char* starts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w",
        "4k3/8/8/8/8/8/8/QQQQK3 b",
        "r3k2r/8/8/8/8/8/8/R3K2R w",
    };
    for (const char* fen : starts) {
        ASSERT_TRUE(setUpPosition(*game, fen));
        for (int walk = 0; walk < 30; ++walk) {
            int made = 0;
            for (int step = 0; step < 12; ++step) {
                if (generate(*game, generator) == 0) break;
                const PlyRecord& ply = game->current();
                game->makeMove(ply.listStart[rng() % ply.moveCount]);
                ++made;
                if (leftKingInCheck(game->current())) {
                    game->takeBack();
                    --made;
                }
            }
            for (int depth = 1; depth <= 2; ++depth) {
                ASSERT_EQ(perft(*game, generator, depth), perftByMaking(*game, generator, depth))
                    << placementOf(*game) << " depth " << depth;
            }
            while (made-- > 0) game->takeBack();
        }
    }
}
