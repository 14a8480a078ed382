// Pawn structure and development: the flags of single pawns, the file
// tables, castling, development and early moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "eval/eval_support.h"
#include "support/position.h"

namespace {

class EvalStructure : public ::testing::Test {
protected:
    // Sets up a FEN (or plays moves from the initial position) and runs the
    // positional part, which analyses and scores the structure.
    void analyseFen(const std::string& fen) {
        ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
        analyse();
    }
    void analyseMoves(const std::string& moves) {
        game->resetToStartPosition();
        ASSERT_TRUE(playMoves(*game, moves)) << moves;
        analyse();
    }
    void analyse() {
        evaluator.bind(game->current());
        evaluator.positionalScore();
    }
    const eval::PawnStructure& structure() const { return evaluator.structure(); }

    // Flags of the pawn of colour c on square s; -1 when there is none.
    int flagsOf(Colour c, Square s) const {
        const eval::PawnRecord& r = structure().pawnRecord(c);
        for (int i = 0; i < r.count; ++i) {
            if (r.pawns[i].square == s) return r.pawns[i].flags;
        }
        return -1;
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    Evaluator evaluator;
};

}  // namespace

TEST_F(EvalStructure, InitialPositionHasNoTerms) {
    game->resetToStartPosition();
    analyse();
    const eval::StructureTerms& t = structure().terms();
    EXPECT_EQ(t.pawns, 0);
    EXPECT_EQ(t.bishopPair, 0);
    EXPECT_EQ(t.castling, 0);
    EXPECT_EQ(t.development, 0);
    for (const Colour c : {WHITE, BLACK}) {
        EXPECT_EQ(structure().pawnRecord(c).count, 8);
        EXPECT_EQ(structure().facts(c).development, 0);
        EXPECT_EQ(structure().facts(c).earlyMoves, 0);
        EXPECT_EQ(structure().facts(c).bishopPair, 1);
        for (int s = A2; s <= H2; ++s) EXPECT_EQ(flagsOf(WHITE, static_cast<Square>(s)), 0);
    }
}

TEST_F(EvalStructure, PawnFlagsAndTheirTerms) {
    struct Case {
        const char* fen;
        Square square;  // the white pawn looked at
        int flags;
        int whitePawnSum;
    };
    const Case cases[] = {
        // An a-pawn without a b-pawn is isolated: -16 on a half-open file
        // (and passed, +20), -8 when a black pawn shares the file.
        {"4k3/8/8/8/8/8/P7/4K3 w", A2, eval::ISOLATED | eval::PASSED, -16 + 20},
        {"4k3/p7/8/8/8/8/P7/4K3 w", A2, eval::ISOLATED, -8},
        {"4k3/p7/8/8/8/8/PP6/4K3 w", A2, 0, 0},
        // Doubled: -4 for each pawn on the file; passed, not isolated here.
        {"4k3/8/8/2P5/2P5/8/1P1P4/4K3 w", C4, eval::DOUBLED | eval::PASSED, 2 * -4 + 4 * 20},
        // A pawn on the seventh rank is always passed.
        {"4k3/4P3/3ppp2/8/8/8/3P1P2/4K3 w", E7, eval::PASSED, 20},
    };
    for (const Case& c : cases) {
        analyseFen(c.fen);
        EXPECT_EQ(flagsOf(WHITE, c.square), c.flags) << c.fen;
        EXPECT_EQ(structure().pawnSum(WHITE), c.whitePawnSum) << c.fen;
    }
}

TEST_F(EvalStructure, PassedPawnNeedsNoEnemyPawnAheadOnItsOwnOrNeighbouringFiles) {
    struct Case {
        const char* blackPawn;  // the black pawn beside the white pawn on e5
        bool passed;
    };
    const Case cases[] = {
        {"d6", false}, {"e6", false}, {"f6", false}, {"d7", false}, {"e7", false}, {"f7", false},
        {"d4", true},  {"d5", true},  {"f5", true},  {"c6", true},  {"g7", true},  {"f4", true},
    };
    for (const Case& c : cases) {
        game->clearGame();
        game->board.putPiece(E1, KING, WHITE);
        game->board.putPiece(A8, KING, BLACK);
        game->board.putPiece(E5, PAWN, WHITE);
        game->board.putPiece(squareOf(c.blackPawn[0] - 'a' + 1, c.blackPawn[1] - '0'), PAWN, BLACK);
        game->setUpFromBoard(WHITE);
        analyse();
        EXPECT_EQ((flagsOf(WHITE, E5) & eval::PASSED) != 0, c.passed) << "black pawn on " << c.blackPawn;
    }
}

TEST_F(EvalStructure, OpenAndHalfOpenFiles) {
    analyseFen("4k3/p2p4/8/8/8/8/P1P5/4K3 w");
    // a: both colours; b: none; c: white only; d: black only.
    EXPECT_FALSE(structure().isOpenFile(1));
    EXPECT_FALSE(structure().isHalfOpenFile(1));
    EXPECT_TRUE(structure().isOpenFile(2));
    EXPECT_FALSE(structure().isHalfOpenFile(2));
    EXPECT_TRUE(structure().isHalfOpenFile(3));
    EXPECT_TRUE(structure().isHalfOpenFile(4));
    EXPECT_TRUE(structure().isOpenFile(8));
}

TEST_F(EvalStructure, CastlingTerm) {
    struct Case {
        const char* moves;
        int castling;
    };
    const Case cases[] = {
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5", 0},
        // Castled: +12, although the rights are gone.
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1", 12},
        // Both castled.
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8", 0},
        // The king walked: rights lost without castling, -10.
        {"e2e4 e7e5 e1e2", -10},
        // Rights lost by black's king walk: +10 for white.
        {"e2e4 e7e5 d2d4 e8e7", 10},
        // One rook moved: a right remains, no penalty.
        {"h2h4 e7e5 h1h3", 0},
    };
    for (const Case& c : cases) {
        analyseMoves(c.moves);
        EXPECT_EQ(structure().terms().castling, c.castling) << c.moves;
    }
}

TEST_F(EvalStructure, DevelopmentLeadIsRewardedByTheTable) {
    // White: both knights out, d- and e-pawns forward; black back home.
    analyseMoves("g1f3 b8c6 b1c3 c6b8 d2d4 g8f6 e2e4 f6g8");
    EXPECT_EQ(structure().facts(WHITE).development, 4);
    EXPECT_EQ(structure().facts(BLACK).development, 0);
    EXPECT_EQ(structure().terms().development, 30);
}

TEST_F(EvalStructure, EarlyMoves) {
    struct Case {
        const char* moves;
        int white;
        int black;
    };
    const Case cases[] = {
        // Queen out early: 3 (the e-pawn is no wing pawn); a7-a6 reaches the
        // sixth rank from black's side: 1.
        {"e2e3 a7a6 d1h5", 3, 1},
        // Wing pawns: a4 two squares, h3 one.
        {"a2a4 h7h6 h2h3", 3, 1},
        // d- and e-pawns at home behind knights on d3 and e3.
        {"g1h3 b8c6 h3f4 c6b8 f4d3 b8c6 b1c3 c6b8 c3d5 b8c6 d5e3 c6b8", 4, 0},
        // The opening is over only once the king is castled (or cannot
        // castle any more) and all six pieces have left home: until then a
        // castled or wandering king does not excuse a wing pawn.
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 a7a6 a2a3", 1, 1},
        {"e2e4 e7e5 e1e2 a7a6 a2a3", 1, 1},
        {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 d7d6 c1g5 c8g4 b1c3 a7a6 a2a3", 0, 1},
    };
    for (const Case& c : cases) {
        analyseMoves(c.moves);
        EXPECT_EQ(structure().facts(WHITE).earlyMoves, c.white) << c.moves;
        EXPECT_EQ(structure().facts(BLACK).earlyMoves, c.black) << c.moves;
    }
    // Each unit costs 5: development 1 (the e-pawn moved) against 0 is +5.
    analyseMoves("e2e3 a7a6 d1h5");
    EXPECT_EQ(structure().terms().development, 5 + 5 * (1 - 3));
}

// The early-move count reads piece-list slots, not files: slot 8 holds the
// pawn that started on a2, wherever it went. Pawns placed from a FEN string
// fill the slots in the order of the string (rank 8 first), so here the
// d- and e-pawns on the fourth rank sit in slots 8 and 9 and count as wing
// pawns pushed two squares.
TEST_F(EvalStructure, EarlyMovesFollowPieceListSlots) {
    analyseFen("rnbqkbnr/pppppppp/8/8/3PP3/2N2N2/PPP2PPP/R1BQKB1R w");
    EXPECT_EQ(structure().facts(WHITE).earlyMoves, 4);
    analyseMoves("g1f3 b8c6 b1c3 c6b8 d2d4 g8f6 e2e4 f6g8");
    EXPECT_EQ(structure().facts(WHITE).earlyMoves, 0);
}

TEST_F(EvalStructure, ColourWithoutKingSafetyCountsAsDeveloped) {
    // White has one pawn, so its king needs no shelter: it counts as fully
    // developed with no early moves, against black's 0: +50.
    analyseFen("rnbqkbnr/pppppppp/8/8/8/8/P7/RNBQKBNR w");
    EXPECT_EQ(evaluator.kingRecord(WHITE).kingSafety, 0);
    EXPECT_EQ(evaluator.kingRecord(BLACK).kingSafety, 1);
    EXPECT_EQ(structure().facts(WHITE).development, 6);
    EXPECT_EQ(structure().facts(WHITE).earlyMoves, 0);
    EXPECT_EQ(structure().terms().development, 50);
}

TEST_F(EvalStructure, BishopPair) {
    analyseFen("2b1k3/8/8/8/8/8/8/2B1KB2 w");
    EXPECT_EQ(structure().terms().bishopPair, 20);
    analyseFen("2b1kb2/8/8/8/8/8/8/2B1KB2 w");
    EXPECT_EQ(structure().terms().bishopPair, 0);
}

// The pawn analysis comes from a cache keyed by the exact placement. An
// evaluator that has seen hundreds of placements (so that many share a cache
// slot and replace each other) must agree with a fresh one, whose cache is
// empty, on every pawn flag, file table and score of random games.
TEST_F(EvalStructure, CachedPawnAnalysisEqualsAFreshOne) {
    constexpr int GAMES = 6;
    constexpr int MAX_GAME_PLIES = 80;
    using PawnFacts = std::vector<std::pair<int, int>>;  // (square, flags), sorted
    const auto pawnFacts = [](const eval::PawnStructure& s, Colour c) {
        PawnFacts facts;
        const eval::PawnRecord& r = s.pawnRecord(c);
        for (int i = 0; i < r.count; ++i) facts.emplace_back(r.pawns[i].square, r.pawns[i].flags);
        std::sort(facts.begin(), facts.end());
        return facts;
    };
    MoveGenerator generator;
    std::mt19937 random(20261214);
    for (int g = 0; g < GAMES; ++g) {
        game->resetToStartPosition();
        for (int ply = 0; ply < MAX_GAME_PLIES && playRandomLegalMove(*game, generator, random); ++ply) {
            evaluator.bind(game->current());
            const int warmScore = evaluator.positionalScore();
            auto fresh = std::make_unique<Evaluator>();
            fresh->bind(game->current());
            const std::string where = "game " + std::to_string(g) + " ply " + std::to_string(ply);
            ASSERT_EQ(warmScore, fresh->positionalScore()) << where;
            const eval::PawnStructure& cached = evaluator.structure();
            const eval::PawnStructure& computed = fresh->structure();
            for (const Colour c : {WHITE, BLACK}) {
                ASSERT_EQ(cached.pawnSum(c), computed.pawnSum(c)) << where;
                ASSERT_EQ(pawnFacts(cached, c), pawnFacts(computed, c)) << where;
            }
            for (int file = 1; file <= 8; ++file) {
                ASSERT_EQ(cached.isOpenFile(file), computed.isOpenFile(file)) << where;
                ASSERT_EQ(cached.isHalfOpenFile(file), computed.isHalfOpenFile(file)) << where;
            }
        }
    }
}
