// Move ordering: the scorer's bands, killers, picking and the principal
// variation table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/attack.h"
#include "board/notation.h"
#include "movegen/generator.h"
#include "movegen/scorer.h"
#include "search/searcher.h"
#include "support/position.h"

namespace {

Move* findMove(PlyRecord& ply, const char* text) {
    for (Move* m = ply.listStart; m != ply.listEnd; ++m) {
        if (std::strcmp(moveToText(*m), text) == 0) return m;
    }
    return nullptr;
}

constexpr int DONE = -32768;  // expected: marked done, not scored

}  // namespace

TEST(MoveScorer, WritesTheOrderingBands) {
    using enum MoveSelection;
    struct Case {
        const char* fen;
        const char* moves;
        MoveSelection selection;
        const char* move;
        int expected;
    };
    const Case cases[] = {
        // A safe pawn takes a queen that has just arrived: capture + recapture.
        {"4k3/2q5/8/8/8/8/3P4/4K3 b", "c7c3", AllMoves, "d2c3", 7975},
        // The queen takes a defended pawn: losing; never searched in quiescence.
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w", "", AllMoves, "d1d5", -987},
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w", "", Captures, "d1d5", DONE},
        // A pawn takes a defended queen: still good.
        {"4k3/8/2p5/3q4/4P3/8/8/4K3 w", "", Captures, "e4d5", 975 - 50 + 6000},
        // Knight takes a defended bishop: an unsafe equal trade.
        {"4k3/8/2p5/3b4/8/4N3/8/4K3 w", "", AllMoves, "e3d5", 4040},
        // A knight forking king and queen: 500 + 65 + the minimum history 100.
        {"4k3/1q6/8/8/2N5/8/8/4K3 w", "", AllMoves, "c4d6", 665},
        {"4k3/P7/8/8/8/8/8/4K3 w", "", AllMoves, "a7a8q", 5875},
        {"4k3/P7/8/8/8/8/8/4K3 w", "", AllMoves, "a7a8r", 2400},
        {"4k3/P7/8/8/8/8/8/4K3 w", "", AllMoves, "a7a8n", 2225},
        {"1k6/P7/8/8/8/8/8/4K3 w", "", AllMoves, "a7a8q", 2887},
        {"1k6/P7/8/8/8/8/8/4K3 w", "", AllMoves, "a7a8r", 1150},
        {"1k6/P7/8/8/8/8/8/4K3 w", "", AllMoves, "a7a8b", 1062},
        // En passant: a quiet pawn move in a full-width list, the pawn trade
        // it is in a capture-mode list.
        {"4k3/4p3/8/3P4/8/8/8/4K3 b", "e7e5", AllMoves, "d5e6", 100},
        {"4k3/4p3/8/3P4/8/8/8/4K3 b", "e7e5", Captures, "d5e6", 6100},
    };
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    for (const Case& c : cases) {
        ASSERT_TRUE(setUpPosition(*game, c.fen)) << c.fen;
        ASSERT_TRUE(playMoves(*game, c.moves)) << c.fen;
        PlyRecord& ply = game->current();
        Square checker = 0;
        setCheckFlags(ply, checker);
        generator.generateMoves(ply, c.selection, checker);
        MoveScorer scorer;
        scorer.scoreMoves(ply, c.selection, 1, Move{});
        Move* m = findMove(ply, c.move);
        ASSERT_NE(m, nullptr) << c.fen << " " << c.move;
        if (c.expected == DONE) {
            EXPECT_TRUE(m->flags & MOVE_DONE) << c.fen << " " << c.move;
        } else {
            EXPECT_FALSE(m->flags & MOVE_DONE) << c.fen << " " << c.move;
            EXPECT_EQ(m->score, c.expected) << c.fen << " " << c.move;
        }
    }
}

// Hash move first, then killers by slot, then history: 65,536 has low bits
// 0 (the minimum 100), 12,800 gives 200.
TEST(MoveScorer, HashMoveKillersAndHistory) {
    auto game = std::make_unique<Game>();
    ASSERT_TRUE(setUpPosition(*game, "4k3/8/8/8/8/8/8/R3K3 w"));
    PlyRecord& ply = game->current();
    MoveGenerator generator;
    generator.generateMoves(ply, MoveSelection::AllMoves, 0);
    ply.clearKillers();
    ply.storeKiller(makeMoveRecord(A1, A5));
    ply.storeKiller(makeMoveRecord(A1, A6));
    MoveScorer scorer;
    scorer.history[A1 * BOARD_SIZE + A3] = 65536;
    scorer.history[A1 * BOARD_SIZE + A4] = 12800;
    scorer.scoreMoves(ply, MoveSelection::AllMoves, 1, makeMoveRecord(A1, A2));
    const struct {
        const char* move;
        int score;
    } expected[] = {{"a1a2", 7000}, {"a1a5", 3016}, {"a1a6", 3008}, {"a1a3", 100}, {"a1a4", 200}};
    for (const auto& e : expected) {
        Move* m = findMove(ply, e.move);
        ASSERT_NE(m, nullptr) << e.move;
        EXPECT_EQ(m->score, e.score) << e.move;
    }
}

// Killers: m1, m2, m2 leaves m2 first; m3 replaces m1 behind it; m2 again
// changes nothing.
TEST(MoveOrdering, KillerSlots) {
    PlyRecord ply;
    const Move m1 = makeMoveRecord(G1, F3), m2 = makeMoveRecord(B1, C3), m3 = makeMoveRecord(F1, C4);
    ply.storeKiller(m1);
    ply.storeKiller(m2);
    ply.storeKiller(m2);
    EXPECT_TRUE(ply.killers[0].sameIdentity(m2));
    EXPECT_TRUE(ply.killers[1].sameIdentity(m1));
    ply.storeKiller(m3);
    EXPECT_TRUE(ply.killers[0].sameIdentity(m2));
    EXPECT_TRUE(ply.killers[1].sameIdentity(m3));
    ply.storeKiller(m2);
    EXPECT_TRUE(ply.killers[0].sameIdentity(m2));
    EXPECT_TRUE(ply.killers[1].sameIdentity(m3));
    EXPECT_EQ(ply.killerCount, 2);
}

TEST(MoveOrdering, PickingAndThePrincipalVariation) {
    auto game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table(1);
    Searcher searcher(*game, table, clock);
    PlyRecord& ply = game->current();
    MoveGenerator generator;
    generator.generateMoves(ply, MoveSelection::AllMoves, 0);
    ASSERT_GE(ply.moveCountInList(), 3);
    for (Move* m = ply.listStart; m != ply.listEnd; ++m) m->score = 5;
    ply.listStart[1].score = 9;
    ply.listStart[2].score = 9;
    EXPECT_EQ(searcher.pickNextMove(ply), &ply.listStart[1]);  // ties: the earlier
    for (Move* m = ply.listStart; m != ply.listEnd; ++m) m->flags |= MOVE_DONE;
    EXPECT_EQ(searcher.pickNextMove(ply), nullptr);

    // updatePv(3, m) with row 4 holding x y: row 3 reads m x y, row 4 is empty.
    const Move m = makeMoveRecord(E2, E4), x = makeMoveRecord(E7, E5), y = makeMoveRecord(G1, F3);
    searcher.updatePv(5, y);
    searcher.updatePv(4, x);
    searcher.updatePv(3, m);
    const PvTable& pv = searcher.pvTable();
    EXPECT_TRUE(pv[3][3].sameIdentity(m));
    EXPECT_TRUE(pv[3][4].sameIdentity(x));
    EXPECT_TRUE(pv[3][5].sameIdentity(y));
    EXPECT_TRUE(pv[3][6].isEmpty());
    for (int column = 4; column < PV_PLIES; ++column) EXPECT_TRUE(pv[4][column].isEmpty());
    searcher.updatePv(PV_PLIES, m);  // beyond the table: nothing happens
}
