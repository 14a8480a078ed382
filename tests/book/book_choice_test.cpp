// Choosing a book move: the weighted draw, the avoid marks and the check
// against the position's own moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/random.h"
#include "book/book_fixture.h"
#include "support/position.h"

namespace {

const std::string TWO_LINES = "e2e4 e7e5 g1f3\ne2e4 c7c5\n";
// 1.e4 d5 2.exd5 c6 3.dxc6 Nf6 4.cxb7 Nbd7: white can take the rook on a8
// and promote, a move whose piece the book cannot keep.
const std::string TO_PROMOTION = "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7";

// Draws that make the choice below a total of 2^30 or less give this number.
std::vector<int> drawsFor(std::uint32_t r) { return {static_cast<int>(r >> 15), static_cast<int>(r & 0x7FFF)}; }

struct ChoiceCase {
    const char* line;          // position the engine is to move in
    std::vector<int> draws;    // the 15-bit draws the choice takes
    const char* expectedMove;  // null: the book has no move
};

class BookChoice : public BookTest {
protected:
    void expectChoices(const std::vector<ChoiceCase>& cases) {
        book->setRandomSource(scriptedDraw);
        for (const ChoiceCase& c : cases) {
            game->resetToStartPosition();
            ASSERT_TRUE(playMoves(*game, c.line)) << c.line;
            scriptDraws(c.draws);
            const char* move = book->chooseMove();
            const std::string context = std::string("after \"") + c.line + "\"";
            if (c.expectedMove == nullptr) {
                EXPECT_EQ(move, nullptr) << context << " gave " << move;
            } else {
                ASSERT_NE(move, nullptr) << context;
                EXPECT_STREQ(move, c.expectedMove) << context;
                EXPECT_TRUE(isLegalMoveText(*game, move, STANDARD_CASTLING)) << context;
            }
            EXPECT_EQ(scriptedDrawsLeft(), 0u) << context;
        }
    }

    // Adds `count` made-up positions below `entry`, so that its weight grows
    // by `count`. Their rank codes hold the nibble 15, which no piece has.
    void inflate(const char* line, std::uint32_t count) {
        BookEntry* entry = const_cast<BookEntry*>(entryAfter(line));
        ASSERT_NE(entry, nullptr) << line;
        PlyRecord madeUp;
        madeUp.rankCodes.fill(0xFFFFFFFF);
        for (std::uint32_t i = 0; i < count; ++i) {
            madeUp.rankCodes[0] = i;
            madeUp.rankCodes[1] = entry->from;  // apart from the other reply's
            bool isNew = false;
            ASSERT_NE(book->addPosition(madeUp, Move{}, entry, isNew), nullptr);
            ASSERT_TRUE(isNew);
        }
    }

    // The two replies to 1.e4 weigh c7c5Weight and e7e5Weight.
    void weighReplies(std::uint32_t c7c5Weight, std::uint32_t e7e5Weight) {
        loadBook(TWO_LINES);
        inflate("e2e4 c7c5", c7c5Weight - 1);
        inflate("e2e4 e7e5", e7e5Weight - 2);
        ASSERT_EQ(entryAfter("e2e4 c7c5")->lineCount, c7c5Weight);
        ASSERT_EQ(entryAfter("e2e4 e7e5")->lineCount, e7e5Weight);
    }
};

}  // namespace

TEST_F(BookChoice, TwoLineBookPicksByRunningSumInChainOrder) {
    loadBook(TWO_LINES);
    // After 1.e4 the weights are c7c5 1 and e7e5 2, c7c5 first in chain
    // order: r 0 gives c7c5, r 1 and 2 give e7e5. 32766 and 32767 lie past
    // the last whole multiple of 3 and are drawn again.
    expectChoices({
        {"", {0}, "e2e4"},
        {"", {32767}, "e2e4"},
        {"e2e4", {0}, "c7c5"},
        {"e2e4", {1}, "e7e5"},
        {"e2e4", {2}, "e7e5"},
        {"e2e4", {3}, "c7c5"},
        {"e2e4", {32766, 0}, "c7c5"},
        {"e2e4", {32767, 32765}, "e7e5"},
        {"e2e4 e7e5", {5}, "g1f3"},
        {"e2e4 e7e5 g1f3", {}, nullptr},  // a line's end has no continuation
        {"d2d4", {}, nullptr},            // not in the book
    });
}

TEST_F(BookChoice, MarkedContinuationIsNeverPlayed) {
    loadBook("e2e4-e7e5\nd2d4 d7d5\nd2d4 g8f6-\n");
    expectChoices({
        {"", {0}, "d2d4"},  // e2e4 is the only other candidate and is marked
        {"", {1}, "d2d4"},
        {"e2e4", {0}, "e7e5"},  // the marked move is still answered
        {"d2d4", {0}, "d7d5"},
        {"d2d4", {1}, "d7d5"},
    });
}

TEST_F(BookChoice, OnlyMarkedContinuationsGiveNoMove) {
    loadBook("e2e4-e7e5\n");
    expectChoices({{"", {}, nullptr}});
}

TEST_F(BookChoice, TranspositionIsAnsweredFromTheFirstLine) {
    loadBook("g1f3 g8f6 d2d4\nd2d4 g8f6 g1f3 d7d5\n");
    expectChoices({
        {"g1f3 g8f6 d2d4", {0}, "d7d5"},
        {"d2d4 g8f6 g1f3", {0}, "d7d5"},
        {"d2d4 g8f6", {}, nullptr},
    });
}

TEST_F(BookChoice, ContinuationNotInTheMoveListIsPassedOver) {
    // b7a8 without its promotion letter matches no move of the position.
    loadBook(TO_PROMOTION + " b7a8q\n" + TO_PROMOTION + " d2d4\n");
    expectChoices({
        {TO_PROMOTION.c_str(), {0}, "d2d4"},
        {TO_PROMOTION.c_str(), {1}, "d2d4"},
    });
    loadBook(TO_PROMOTION + " b7a8q\n");
    expectChoices({{TO_PROMOTION.c_str(), {}, nullptr}});
}

TEST_F(BookChoice, GeneratesTheMoveListWhenThePositionHasNone) {
    loadBook(TWO_LINES);
    book->setRandomSource(scriptedDraw);
    game->resetToStartPosition();  // a fresh game: no list yet
    ASSERT_EQ(game->current().listStart, game->current().listEnd);
    scriptDraws({0});
    const char* move = book->chooseMove();
    ASSERT_NE(move, nullptr);
    EXPECT_STREQ(move, "e2e4");
}

TEST_F(BookChoice, WeightsAbove32767ReachEveryCandidate) {
    weighReplies(40'000, 40'000);
    expectChoices({
        {"e2e4", drawsFor(0), "c7c5"},
        {"e2e4", drawsFor(32'767), "c7c5"},
        {"e2e4", drawsFor(39'999), "c7c5"},
        {"e2e4", drawsFor(40'000), "e7e5"},  // behind the 32,768 mark
        {"e2e4", drawsFor(79'999), "e7e5"},
        {"e2e4", drawsFor(80'000), "c7c5"},  // 80,000 mod 80,000
    });
}

// Over many draws of the seeded generator each reply comes out in proportion
// to its weight: with a total above 32,767, and with a total whose single
// 15-bit draw would favour the low numbers.
struct ProportionCase {
    std::uint32_t c7c5Weight;
    std::uint32_t e7e5Weight;
};

class BookProportions : public BookChoice, public testing::WithParamInterface<ProportionCase> {};
// Test lists and failures show the case by its weights, not its bytes.
void PrintTo(const ProportionCase& c, std::ostream* out) {
    *out << "c7c5 " << c.c7c5Weight << " e7e5 " << c.e7e5Weight;
}

TEST_P(BookProportions, FollowTheWeights) {
    constexpr int DRAWS = 4000;
    constexpr double TOLERANCE = 0.03;  // more than four standard deviations
    constexpr unsigned SEED = 20240517;
    const ProportionCase& c = GetParam();
    weighReplies(c.c7c5Weight, c.e7e5Weight);
    game->resetToStartPosition();
    ASSERT_TRUE(playMoves(*game, "e2e4"));
    seedRandom(SEED);
    int e7e5Count = 0;
    for (int i = 0; i < DRAWS; ++i) {
        const char* move = book->chooseMove();
        ASSERT_NE(move, nullptr);
        if (std::string(move) == "e7e5") ++e7e5Count;
    }
    const double expected = static_cast<double>(c.e7e5Weight) / (c.c7c5Weight + c.e7e5Weight);
    EXPECT_NEAR(static_cast<double>(e7e5Count) / DRAWS, expected, TOLERANCE);
}

INSTANTIATE_TEST_SUITE_P(Choice, BookProportions,
                         testing::Values(ProportionCase{60'000, 20'000}, ProportionCase{20'000, 60'000},
                                         ProportionCase{12'768, 7'232}));
