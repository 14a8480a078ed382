// The generator's lists: contents and order, capture mode, castling
// conditions and evasions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/attack.h"
#include "board/keys.h"
#include "board/notation.h"
#include "movegen/generator.h"
#include "support/position.h"

namespace {

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { initKeys(); }

    // The list of the current position as " e2e4 ..." text.
    std::string listOf(const char* fen, MoveSelection selection = MoveSelection::AllMoves, const char* moves = "") {
        EXPECT_TRUE(setUpPosition(*game, fen)) << fen;
        EXPECT_TRUE(playMoves(*game, moves)) << moves;
        PlyRecord& ply = game->current();
        Square checker = 0;
        setCheckFlags(ply, checker);
        generator.generateMoves(ply, selection, checker);
        std::string text;
        for (const Move* m = ply.listStart; m != ply.listEnd; ++m) text += std::string(" ") + moveToText(*m);
        EXPECT_EQ(ply.moveCount, ply.listEnd - ply.listStart);
        return text;
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    MoveGenerator generator;
};

}  // namespace

TEST_F(GeneratorTest, InitialPositionOrder) {
    game->resetToStartPosition();
    PlyRecord& ply = game->current();
    generator.generateMoves(ply, MoveSelection::AllMoves, 0);
    std::string text;
    for (const Move* m = ply.listStart; m != ply.listEnd; ++m) text += std::string(" ") + moveToText(*m);
    EXPECT_EQ(text,
              " b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 "
              "h2h4");
    // Capture mode finds nothing here.
    bool hasMoves = true;
    generator.generateMoves(ply, MoveSelection::Captures, 0, hasMoves);
    EXPECT_FALSE(hasMoves);
    EXPECT_EQ(ply.moveCount, 0);
}

TEST_F(GeneratorTest, ListsByPosition) {
    using enum MoveSelection;
    struct Case {
        const char* fen;
        MoveSelection selection;
        const char* moves;
        const char* expected;
    };
    const Case cases[] = {
        // Promotions: queen, rook, bishop, knight per target; capture mode queens only.
        {"n1n1k3/1P6/8/8/8/8/8/4K3 w", AllMoves, "",
         " e1d2 e1e2 e1f2 e1f1 e1d1 b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n b7b8q b7b8r b7b8b b7b8n"},
        {"n1n1k3/1P6/8/8/8/8/8/4K3 w", Captures, "", " b7a8q b7c8q b7b8q"},
    };
    for (const Case& c : cases) {
        const std::string text = listOf(c.fen, c.selection, c.moves);
        EXPECT_EQ(text, c.expected) << c.fen;
    }
}

TEST_F(GeneratorTest, CastlingConditions) {
    // b1 attacked: both castlings.
    std::string text = listOf("1r2k3/8/8/8/8/8/8/R3K2R w");
    EXPECT_NE(text.find("e1g1"), std::string::npos);
    EXPECT_NE(text.find("e1c1"), std::string::npos);
    // d1 attacked: king side only.
    text = listOf("3rk3/8/8/8/8/8/8/R3K2R w");
    EXPECT_NE(text.find("e1g1"), std::string::npos);
    EXPECT_EQ(text.find("e1c1"), std::string::npos);
    // e1 attacked: neither.
    text = listOf("4r1k1/8/8/8/8/8/8/R3K2R w");
    EXPECT_EQ(text.find("e1g1"), std::string::npos);
    EXPECT_EQ(text.find("e1c1"), std::string::npos);
    // A piece on b1 blocks the queen side.
    text = listOf("4k3/8/8/8/8/8/8/RN2K2R w");
    EXPECT_EQ(text.find("e1c1"), std::string::npos);
}

TEST_F(GeneratorTest, EnPassantOrder) {
    const std::string text = listOf("4k3/4p3/8/3P1P2/8/8/8/4K3 b", MoveSelection::AllMoves, "e7e5");
    EXPECT_EQ(text.substr(0, 10), " f5e6 d5e6");
    const PlyRecord& ply = game->current();
    EXPECT_EQ(ply.listStart[0].epPawnSquare, E5);
    EXPECT_EQ(ply.listStart[1].epPawnSquare, E5);
}

TEST_F(GeneratorTest, Evasions) {
    // Double check by knight and rook: king moves only.
    std::string text = listOf("4k3/8/8/8/4N3/8/8/4RK2 w", MoveSelection::AllMoves, "e4d6");
    EXPECT_EQ(text, " e8f8 e8d7 e8d8");
    // Check from a8 against a1, a rook on h4 interposes on a4 only.
    text = listOf("1r5k/8/8/8/6R1/8/8/K7 b", MoveSelection::AllMoves, "b8a8");
    EXPECT_EQ(text, " a1b2 a1b1 g4a4");
    // Check by a pawn that just advanced two squares: en passant captures it.
    text = listOf("8/8/8/2k5/4p3/8/3P4/4K3 w", MoveSelection::AllMoves, "d2d4");
    EXPECT_NE(text.find("e4d3"), std::string::npos) << text;
    EXPECT_NE(text.find("c5d4"), std::string::npos) << text;
}

TEST_F(GeneratorTest, CheckByRookAlongRankLetsKingStepBackPseudoLegally) {
    const std::string text = listOf("8/8/8/8/r3K3/8/8/7k w", MoveSelection::AllMoves, "");
    EXPECT_NE(text.find("e4f4"), std::string::npos) << text;
}
