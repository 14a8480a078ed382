// The FEN reader: what it refuses and why, what it sets up (rights, en-passant
// square and half-move clock as given, key 0 at the start, a consistent
// board), and perft from full FEN positions against Stockfish's counts.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/fen.h"
#include "board/keys.h"
#include "search/perft.h"
#include "support/perft_table.h"
#include "support/position.h"

namespace {

struct RefusedCase {
    const char* fen;
    const char* reason;
};

class Refused : public testing::TestWithParam<RefusedCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.fen; }

TEST_P(Refused, NamesTheReason) {
    FenPosition position;
    const char* reason = readFenText(GetParam().fen, position);
    ASSERT_NE(reason, nullptr) << GetParam().fen;
    EXPECT_STREQ(reason, GetParam().reason);
}

constexpr const char* START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
constexpr const char* CASTLING_LETTERS = "castling rights other than K, Q, k, q or a rook's file (A-H, a-h), once each";

INSTANTIATE_TEST_SUITE_P(
    Fen, Refused,
    testing::Values(
        RefusedCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "a position needs four or six fields"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", "a position needs four or six fields"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
                    "the placement does not describe eight ranks of eight squares"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w - - 0 1", "more than eight ranks"},
        RefusedCase{"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "a rank does not hold eight squares"},
        RefusedCase{"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "a rank holds more than eight squares"},
        RefusedCase{"rnbqkbnr/pppppppp/81/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "a rank holds more than eight squares"},
        RefusedCase{"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "unknown piece letter"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w - - 0 1", "unknown piece letter"},
        RefusedCase{"4k3/8/8/8/8/8/8/8 w - - 0 1", "each side must have exactly one king"},
        RefusedCase{"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "each side must have exactly one king"},
        RefusedCase{"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a pawn on the first or last rank"},
        RefusedCase{"p3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn on the first or last rank"},
        RefusedCase{"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1", "more promoted pieces than missing pawns"},
        RefusedCase{"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "the side to move must be w or b"},
        RefusedCase{"4k3/8/8/8/8/8/8/4R2K w - - 0 1", "the side not to move is in check"},
        RefusedCase{"4k3/8/8/8/8/8/8/4K2R b KQ - 0 1", "a castling right without king and rook on their squares"},
        RefusedCase{"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", CASTLING_LETTERS},
        RefusedCase{"r3k2r/8/8/8/8/8/8/R3K2R w KH - 0 1", CASTLING_LETTERS},
        RefusedCase{"r3k2r/8/8/8/8/8/8/R3K2R w X - 0 1", CASTLING_LETTERS},
        RefusedCase{"r3k2r/8/8/8/8/8/8/R3K2R w B - 0 1", "a castling right without king and rook on their squares"},
        RefusedCase{"r3k2r/8/8/8/8/8/8/R3K2R w E - 0 1", "a castling right without king and rook on their squares"},
        RefusedCase{"r3k2r/8/8/8/8/8/4K3/R6R w K - 0 1", "a castling right without king and rook on their squares"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 1",
                    "an en-passant square off the rank a double step passes"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
                    "an en-passant square off the rank a double step passes"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq d3 0 1",
                    "an en-passant square no double step can have passed"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/8/4P3/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                    "an en-passant square no double step can have passed"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
                    "half-move clock and move number must be numbers"},
        RefusedCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -1",
                    "half-move clock and move number must be numbers"}));

struct SetUpCase {
    const char* fen;
    std::uint8_t castlingRights;
    Square epSquare;
    std::uint8_t fiftyCounter;
};

class SetsUp : public testing::TestWithParam<SetUpCase> {};
void PrintTo(const SetUpCase& c, std::ostream* out) { *out << c.fen; }

TEST_P(SetsUp, TakesTheFieldsAsGiven) {
    initKeys();
    FenPosition position;
    ASSERT_EQ(readFenText(GetParam().fen, position), nullptr) << GetParam().fen;
    auto game = std::make_unique<Game>();
    setUpFromFen(*game, position);
    const PlyRecord& start = game->plies[0];
    EXPECT_EQ(game->currentPly, 0);
    EXPECT_EQ(start.key, 0u);
    EXPECT_EQ(start.castlingRights, GetParam().castlingRights);
    EXPECT_EQ(start.epSquare, GetParam().epSquare);
    EXPECT_EQ(start.fiftyCounter, GetParam().fiftyCounter);
    EXPECT_TRUE(game->isOk());
}

INSTANTIATE_TEST_SUITE_P(
    Fen, SetsUp,
    testing::Values(
        // Rights not derived from the placement: kings and rooks are all at home.
        SetUpCase{"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", WHITE_KING_SIDE | BLACK_QUEEN_SIDE, 0, 0},
        SetUpCase{"r3k2r/8/8/8/8/8/8/R3K2R b - - 17 40", 0, 0, 17},
        // A capturing pawn stands beside the pawn that passed f6.
        SetUpCase{"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", ALL_CASTLING_RIGHTS, F6, 0},
        // No pawn can take on e3: the square is dropped, as makeMove does.
        SetUpCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", ALL_CASTLING_RIGHTS, 0, 0},
        // Without counters the clock is 0; a clock past 100 counts as 100.
        SetUpCase{"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0, 0},
        SetUpCase{"4k3/8/8/8/8/8/8/4K3 w - - 230 180", 0, 0, FIFTY_MOVE_PLIES}));

}  // namespace

TEST(FenPerft, MatchesStockfishCounts) {
    initKeys();
    const auto cases = loadPerftTable(KESTROVE_TEST_DATA_DIR "/perft_fen.epd");
    ASSERT_FALSE(cases.empty());
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    for (const PerftCase& c : cases) {
        FenPosition position;
        ASSERT_EQ(readFenText(c.fen, position), nullptr) << c.fen;
        setUpFromFen(*game, position);
        EXPECT_EQ(perft(*game, generator, c.depth), c.nodes) << c.fen << " depth " << c.depth;
        EXPECT_EQ(game->currentPly, 0);
        EXPECT_TRUE(game->isOk());
    }
}

TEST(Fen, StartPlacementReadsAsTheInitialPosition) {
    initKeys();
    FenPosition position;
    const std::string fen = std::string(START_PLACEMENT) + " w KQkq - 0 1";
    ASSERT_EQ(readFenText(fen, position), nullptr);
    auto fromFen = std::make_unique<Game>();
    setUpFromFen(*fromFen, position);
    auto initial = std::make_unique<Game>();
    EXPECT_EQ(fromFen->plies[0].rankCodes, initial->plies[0].rankCodes);
    EXPECT_EQ(fromFen->plies[0].castlingRights, initial->plies[0].castlingRights);
    EXPECT_EQ(fromFen->plies[0].material, initial->plies[0].material);
}

// The board set-up's reading: castling from the placement, any material the
// piece lists hold, and a reason for what it cannot read.
TEST(Placement, SetsUpWhatTheBoardHoldsAndNamesWhatItCannot) {
    auto game = std::make_unique<Game>();
    EXPECT_EQ(setUpFromPlacement(*game, "r3k2r/8/8/8/8/8/8/R3K2R b"), nullptr);
    EXPECT_EQ(game->current().sideToMove, BLACK);
    EXPECT_EQ(game->current().castlingRights, ALL_CASTLING_RIGHTS);
    EXPECT_EQ(setUpFromPlacement(*game, "P3k3/8/8/8/8/8/8/4K2p"), nullptr);  // white to move
    EXPECT_EQ(game->current().sideToMove, WHITE);
    struct Refusal {
        const char* text;
        const char* reason;
    };
    const std::string overlong = std::string(150, '8') + " w";
    for (const Refusal& r :
         {Refusal{"4k3/8/8/8/8/8/8/4K3 x", "the side to move is neither w nor b"},
          Refusal{"4k3/8/8/8/8/8/8/4K3 white", "the side to move is neither w nor b"},
          Refusal{"4k3/8/8/8/8/8/8/4X3 w", "unknown piece letter"},
          Refusal{"4k3/8/8/8/8/8/8 w", "the placement does not describe eight ranks of eight squares"},
          Refusal{"QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K6k w", "more pieces than the piece list holds"},
          Refusal{overlong.c_str(), "the placement is too long"}}) {
        const char* reason = setUpFromPlacement(*game, r.text);
        EXPECT_STREQ(reason != nullptr ? reason : "(set up)", r.reason) << r.text;
    }
}
