// The end of a game by the rules: mate, stalemate (also when only illegal
// moves are left), the draws by rule, and positions that play on, whose move
// list is left generated.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "board/game.h"
#include "movegen/game_end.h"
#include "support/position.h"

TEST(EndOfGame, ClassifiesFinishedPositions) {
    struct Case {
        const char* fen;
        const char* moves;
        bool ended;
        std::uint16_t flag;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "f2f3 e7e5 g2g4 d8h4", true, CHECKMATE},
        {"k7/8/1QK5/8/8/8/8/8 b", "", true, STALEMATE},
        {"8/8/8/8/8/2k5/1q6/K7 w", "", true, CHECKMATE},
        // Only pseudo-legal moves of a pinned bishop are left: stalemate.
        {"7k/8/8/8/8/8/2r5/KB5r w", "", true, STALEMATE},
        {"4k3/8/8/8/8/8/8/4K3 w", "", true, MATERIAL_DRAW},
        {"4k3/8/8/8/8/8/3q4/4K3 w", "", false, IN_CHECK},
        {"4k3/8/8/8/8/8/8/R3K3 b", "", false, 0},
        // Repetitions count as in the game: the second occurrence plays on,
        // the third is a draw.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "g1f3 g8f6 f3g1 f6g8", false, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", true,
         REPETITION_DRAW},
    };
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    for (const Case& c : cases) {
        ASSERT_TRUE(setUpPosition(*game, c.fen)) << c.fen;
        // Every position of the line is judged, as the engine's loop judges
        // each one: a repetition is counted from the earlier ones' marks.
        bool ended = markEndOfGame(*game, generator);
        std::istringstream line(c.moves);
        std::string move;
        while (line >> move) {
            ASSERT_FALSE(ended) << c.fen << " before " << move;
            ASSERT_TRUE(playMoves(*game, move)) << c.fen << " " << move;
            ended = markEndOfGame(*game, generator);
        }
        EXPECT_EQ(ended, c.ended) << c.fen << " " << c.moves;
        if (c.flag != 0) {
            EXPECT_TRUE(game->current().stateFlags & c.flag) << c.fen << " " << c.moves;
        }
        EXPECT_GT(game->current().moveCount + (c.ended ? 1 : 0), 0) << c.fen;
    }
}
