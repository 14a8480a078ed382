// Move ordering: the scores the picker writes (bands, hash move, killers,
// history), the killer slots, and the order of picking. The tree's picker is
// held against the root's one-scan-per-pick order, the order the search's
// node counts were made with: random lists of every length with many equal
// scores and some moves done before the first pick (the losing captures of
// a quiescence list), and the scored lists of real positions, each move
// marked done as it is picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/notation.h"
#include "movegen/generator.h"
#include "search/move_picker.h"
#include "support/position.h"

namespace {

Move* findMove(PlyRecord& ply, const char* text) {
    for (Move* m = ply.listStart; m != ply.listEnd; ++m) {
        if (std::strcmp(moveToText(*m), text) == 0) return m;
    }
    return nullptr;
}

constexpr int DONE = -32768;  // expected: marked done, not scored

// Generates the list of the game's current position as the search does.
void generate(Game& game, MoveSelection selection) {
    PlyRecord& ply = game.current();
    Square checker = 0;
    setCheckFlags(ply, checker);
    MoveGenerator generator;
    generator.generateMoves(ply, selection, checker);
}

constexpr int LISTS_PER_LENGTH = 40;
constexpr int LONGEST_LIST = 70;

// A list whose moves tell apart by their squares, with scores from a narrow
// band so that ties are frequent.
std::vector<Move> randomList(std::mt19937& random, int length) {
    std::uniform_int_distribution<int> score(-3, 4);
    std::bernoulli_distribution doneBefore(0.15);
    std::vector<Move> list;
    for (int i = 0; i < length; ++i) {
        Move m = makeMoveRecord(static_cast<Square>(A1 + i % 8), static_cast<Square>(A3 + i / 8));
        m.score = static_cast<std::int16_t>(score(random));
        if (doneBefore(random)) m.flags = MOVE_DONE;
        list.push_back(m);
    }
    return list;
}

// The identities in the order the picker hands them out, each marked done
// as a searched move is.
template <typename Pick>
std::vector<std::uint32_t> pickAll(Pick pick) {
    std::vector<std::uint32_t> order;
    while (Move* m = pick()) {
        order.push_back(m->identity());
        m->flags |= MOVE_DONE;
    }
    return order;
}

// The root's order of a list: one scan per pick over a copy of it.
std::vector<std::uint32_t> scanOrder(const Move* start, const Move* end) {
    std::vector<Move> copy(start, end);
    PlyRecord list;
    list.listStart = copy.data();
    list.listEnd = copy.data() + copy.size();
    return pickAll([&] { return MovePicker::pickInPlace(list); });
}

}  // namespace

TEST(MovePicker, WritesTheOrderingBands) {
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
    const HistoryTable history{};
    for (const Case& c : cases) {
        ASSERT_TRUE(setUpPosition(*game, c.fen)) << c.fen;
        ASSERT_TRUE(playMoves(*game, c.moves)) << c.fen;
        PlyRecord& ply = game->current();
        generate(*game, c.selection);
        MovePicker picker(ply, c.selection, history, Move{});
        picker.finishScores();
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

// Castling written as the king taking its own rook takes nothing: it is
// ordered as the quiet move it is, and may be a killer.
TEST(MovePicker, CastlingOntoTheOwnRookIsQuiet) {
    const char* fields[] = {"4k3/8/8/8/8/8/8/5KR1", "w", "G", "-"};
    FenPosition position;
    ASSERT_EQ(readFen(fields, 4, position), nullptr);
    auto game = std::make_unique<Game>();
    setUpFromFen(*game, position);
    generate(*game, MoveSelection::AllMoves);
    PlyRecord& ply = game->current();
    const HistoryTable history{};
    MovePicker picker(ply, MoveSelection::AllMoves, history, Move{});
    picker.finishScores();
    Move* castling = findMove(ply, "f1g1");
    Move* kingStep = findMove(ply, "f1e1");
    ASSERT_NE(castling, nullptr);
    ASSERT_NE(kingStep, nullptr);
    EXPECT_FALSE(isCapture(game->board, *castling));
    EXPECT_EQ(castling->score, kingStep->score);
}

// Hash move first, then killers by slot, then history: 65,536 has low bits
// 0 (the minimum 100), 12,800 gives 200. Killers match by their squares
// alone: the first one's record claims a promotion that a1a5 is not.
TEST(MovePicker, HashMoveKillersAndHistory) {
    auto game = std::make_unique<Game>();
    ASSERT_TRUE(setUpPosition(*game, "4k3/8/8/8/8/8/8/R3K3 w"));
    PlyRecord& ply = game->current();
    generate(*game, MoveSelection::AllMoves);
    ply.clearKillers();
    ply.storeKiller(makeMoveRecord(A1, A5, 0, QUEEN));
    ply.storeKiller(makeMoveRecord(A1, A6));
    HistoryTable history{};
    historyOf(history, makeMoveRecord(A1, A3)) = 65536;
    historyOf(history, makeMoveRecord(A1, A4)) = 12800;
    MovePicker picker(ply, MoveSelection::AllMoves, history, makeMoveRecord(A1, A2));
    const struct {
        const char* move;
        int score;
    } expected[] = {{"a1a2", 7000}, {"a1a5", 3016}, {"a1a6", 3008}, {"a1a3", 100}, {"a1a4", 200}};
    for (const auto& e : expected) {
        Move* m = findMove(ply, e.move);
        ASSERT_NE(m, nullptr) << e.move;
        EXPECT_EQ(m->score, e.score) << e.move;
    }
    // The picker hands out the hash move, then the killers by slot.
    for (const char* move : {"a1a2", "a1a5", "a1a6"}) {
        Move* m = picker.next();
        ASSERT_NE(m, nullptr) << move;
        EXPECT_STREQ(moveToText(*m), move);
        m->flags |= MOVE_DONE;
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

// The root's pick: the earlier of equal scores, nothing once all are done,
// and no move changes its place.
TEST(MovePicker, PicksInPlaceTheFirstOfTheHighestScore) {
    auto game = std::make_unique<Game>();
    PlyRecord& ply = game->current();
    MoveGenerator generator;
    generator.generateMoves(ply, MoveSelection::AllMoves, 0);
    ASSERT_GE(ply.moveCountInList(), 3);
    for (Move* m = ply.listStart; m != ply.listEnd; ++m) m->score = 5;
    ply.listStart[1].score = 9;
    ply.listStart[2].score = 9;
    const std::vector<Move> before(ply.listStart, ply.listEnd);
    EXPECT_EQ(MovePicker::pickInPlace(ply), &ply.listStart[1]);  // ties: the earlier
    ply.listStart[1].flags |= MOVE_DONE;
    EXPECT_EQ(MovePicker::pickInPlace(ply), &ply.listStart[2]);
    for (Move* m = ply.listStart; m != ply.listEnd; ++m) m->flags |= MOVE_DONE;
    EXPECT_EQ(MovePicker::pickInPlace(ply), nullptr);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(ply.listStart[i].sameIdentity(before[i])) << i;
}

TEST(MovePicker, PicksInTheOrderOfOneScanPerPick) {
    std::mt19937 random(7);
    for (int length = 0; length <= LONGEST_LIST; ++length) {
        for (int trial = 0; trial < LISTS_PER_LENGTH; ++trial) {
            const std::vector<Move> list = randomList(random, length);
            const std::vector<std::uint32_t> expected = scanOrder(list.data(), list.data() + length);

            // A capture-mode list may have moves done before its first pick.
            std::vector<Move> copy = list;
            PlyRecord node;
            node.listStart = copy.data();
            node.listEnd = copy.data() + length;
            MovePicker picker(node, MoveSelection::Captures);
            EXPECT_EQ(pickAll([&] { return picker.next(); }), expected) << "length " << length;

            // A full-width list has no move done before its first pick.
            const bool noneDone =
                std::none_of(list.begin(), list.end(), [](const Move& m) { return (m.flags & MOVE_DONE) != 0; });
            if (!noneDone) continue;
            copy = list;
            MovePicker fullWidthPicker(node, MoveSelection::AllMoves);
            EXPECT_EQ(pickAll([&] { return fullWidthPicker.next(); }), expected) << "length " << length;
        }
    }
}

// The same for the lists of real positions, scored by the picker itself:
// quiet moves tie at the minimum history, and quiescence lists start with
// their losing captures done. The order expected is that of the finished
// scores; the picker under test adds its threat bonuses only when a pick
// needs them (a knight's fork outranks the other quiet moves, a capture
// every quiet move).
TEST(MovePicker, ScoredListsArePickedInTheOrderOfOneScanPerPick) {
    using enum MoveSelection;
    const char* const positions[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
        "4k3/8/4p3/3p4/8/8/8/3QK3 w",
        "r1bq1rk1/pppnn1bp/3p2p1/3Pp3/2P1Pp2/2N2P2/PP2BBPP/R2QNRK1 w",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
        "4k3/8/8/8/8/8/3q4/4K3 w",      // in check: evasions
        "4k3/1q6/8/8/2N5/8/8/4K3 w",    // a fork, no capture
        "r3k3/1q6/8/8/2N5/8/8/R3K3 w",  // a fork and a capture
    };
    auto game = std::make_unique<Game>();
    HistoryTable history{};
    historyOf(history, makeMoveRecord(E2, A6)) = 64 * 150;
    for (const char* fen : positions) {
        for (const MoveSelection selection : {AllMoves, Captures}) {
            ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
            PlyRecord& ply = game->current();
            generate(*game, selection);
            MovePicker finished(ply, selection, history, Move{});
            finished.finishScores();
            const std::vector<std::uint32_t> expected = scanOrder(ply.listStart, ply.listEnd);
            generate(*game, selection);
            MovePicker picker(ply, selection, history, Move{});
            EXPECT_EQ(pickAll([&] { return picker.next(); }), expected) << fen;
        }
    }
}
