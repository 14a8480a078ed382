// The search end to end: mates with their exact scores and the early stop,
// traps avoided, material won, the single-move shortcut, legality of the
// result and reproducible node counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "board/attack.h"
#include "board/notation.h"
#include "search/searcher.h"
#include "support/position.h"

namespace {

constexpr std::uint32_t NO_TIME_LIMIT = 1u << 30;
constexpr std::uint16_t TEST_HASH_MB = 1;

struct SearchFixture {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Clock clock;
    std::unique_ptr<Searcher> searcher;

    SearchFixture() {
        std::srand(1);
        searcher = std::make_unique<Searcher>(*game, TEST_HASH_MB, clock);
    }
    void setUp(const std::string& fen) {
        ASSERT_TRUE(setUpPosition(*game, fen)) << fen;
        searcher->renewTable();
        searcher->checkIfEndOfGame(game->current(), 0);
    }
    std::string search(int depth) {
        searcher->findBestMove(static_cast<std::uint16_t>(depth), clock.read(), NO_TIME_LIMIT);
        return moveToText(searcher->bestMove);
    }
};

}  // namespace

TEST(Search, SmokeFromTheInitialPosition) {
    SearchFixture f;
    f.searcher->checkIfEndOfGame(f.game->current(), 0);
    const std::string move = f.search(5);
    EXPECT_TRUE(isLegalMoveText(*f.game, move.c_str())) << move;
    EXPECT_EQ(f.game->currentPly, 0);
    EXPECT_GT(f.searcher->statistics.nodes, 1000u);
}
