// Perft against the published counts of the standard positions: the oracle
// for generation, make and take-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/keys.h"
#include "search/perft.h"
#include "support/perft_table.h"
#include "support/position.h"

namespace {

// Cases above this many nodes belong to the benchmark, not the tests.
constexpr std::uint64_t MAX_TEST_NODES = 5'000'000;

}  // namespace

TEST(Perft, MatchesPublishedCounts) {
    initKeys();
    const auto cases = loadPerftTable(KESTROVE_TEST_DATA_DIR "/perft.epd", MAX_TEST_NODES);
    ASSERT_GE(cases.size(), 20u);
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    PerftCache cache;
    for (const PerftCase& c : cases) {
        ASSERT_TRUE(setUpPosition(*game, c.fen)) << c.fen;
        const std::uint64_t before = game->current().key;
        EXPECT_EQ(perft(*game, generator, c.depth), c.nodes) << c.fen << " depth " << c.depth;
        cache.clear();
        EXPECT_EQ(perft(*game, generator, c.depth, &cache), c.nodes) << c.fen << " depth " << c.depth << " cached";
        EXPECT_EQ(game->currentPly, 0);
        EXPECT_EQ(game->current().key, before);
        EXPECT_TRUE(game->isOk());
    }
}

TEST(Perft, EdgeCounts) {
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    // Depth 0 counts the position itself.
    EXPECT_EQ(perft(*game, generator, 0), 1u);
    // Two bare kings: insufficient material ends the count.
    ASSERT_TRUE(setUpPosition(*game, "4k3/8/8/8/8/8/8/4K3 w"));
    EXPECT_EQ(perft(*game, generator, 1), 0u);
    // Fool's mate: the side to move is mated at every depth.
    game->resetToStartPosition();
    ASSERT_TRUE(playMoves(*game, "f2f3 e7e5 g2g4 d8h4"));
    for (int depth = 1; depth <= 3; ++depth) EXPECT_EQ(perft(*game, generator, depth), 0u);
    EXPECT_EQ(perft(*game, generator, 0), 1u);
}
