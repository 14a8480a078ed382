// Validation of stored moves: a remembered move reaches makeMove only if the
// generator could produce exactly it, en-passant and promotion bytes included.
#include <gtest/gtest.h>

#include <memory>

#include "board/attack.h"
#include "board/validate.h"
#include "support/position.h"

TEST(StoredMove, IsAcceptedOnlyWhenThePositionAllowsIt) {
    struct Case {
        const char* fen;
        const char* moves;
        Move move;
        bool valid;
    };
    const Case cases[] = {
        // Judged by the piece now on `from`: a bishop does not jump.
        {"4k3/8/8/8/8/8/8/2B1K3 w", "", makeMoveRecord(C1, D3), false},
        {"4k3/8/8/8/8/8/8/2B1K3 w", "", makeMoveRecord(C1, E3), true},
        {"4k3/8/8/8/8/8/8/2b1K3 w", "", makeMoveRecord(C1, E3), false},  // opponent's piece
        {"4k3/8/8/8/8/8/8/R2NK3 w", "", makeMoveRecord(A1, D1), false},  // own piece on `to`
        {"r3k3/8/8/8/8/8/8/R3K3 w", "", makeMoveRecord(A1, A8), true},
        {"r3k3/8/8/8/P7/8/8/R3K3 w", "", makeMoveRecord(A1, A8), false},
        {"4k3/8/8/8/8/8/4P3/4K3 w", "", makeMoveRecord(E2, E4), true},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w", "", makeMoveRecord(E2, E4), false},
        {"4k3/8/8/8/4n3/8/4P3/4K3 w", "", makeMoveRecord(E2, E4), false},
        {"4k3/8/8/8/8/4P3/8/4K3 w", "", makeMoveRecord(E3, E5), false},
        // En passant: the byte must name the taken pawn, and only onto the ep square.
        {"4k3/4p3/8/3P4/8/8/8/4K3 b", "e7e5", makeMoveRecord(D5, E6, E5), true},
        {"4k3/4p3/8/3P4/8/8/8/4K3 b", "e7e5", makeMoveRecord(D5, E6), false},
        {"4k3/8/8/3P4/8/8/8/4K3 w", "", makeMoveRecord(D5, E6), false},
        {"4k3/8/8/3P4/8/8/8/4K3 w", "", makeMoveRecord(D5, E6, E5), false},
        {"4k3/8/4p3/3P4/8/8/8/4K3 w", "", makeMoveRecord(D5, E6, E5), false},
        {"4k3/8/4p3/3P4/8/8/8/4K3 w", "", makeMoveRecord(D5, E6), true},
        // Promotion: a piece type exactly when the pawn reaches the last rank.
        {"8/4P3/8/8/8/8/8/k3K3 w", "", makeMoveRecord(E7, E8), false},
        {"8/4P3/8/8/8/8/8/k3K3 w", "", makeMoveRecord(E7, E8, 0, QUEEN), true},
        {"8/4P3/8/8/8/8/8/k3K3 w", "", makeMoveRecord(E7, E8, 0, KNIGHT), true},
        {"8/4P3/8/8/8/8/8/k3K3 w", "", makeMoveRecord(E7, E8, 0, KING), false},
        {"4k3/8/8/8/8/8/4P3/4K3 w", "", makeMoveRecord(E2, E3, 0, QUEEN), false},
        {"4k3/8/8/8/8/8/8/1N2K3 w", "", makeMoveRecord(B1, C3, 0, QUEEN), false},
        // Castling.
        {"4k3/8/8/8/8/8/8/4K2R w", "", makeMoveRecord(E1, G1), true},
        {"4k3/8/8/8/8/8/8/r3K2R w", "", makeMoveRecord(E1, G1), false},   // in check
        {"4k3/8/8/8/8/8/8/4K2R w", "", makeMoveRecord(E1, C1), false},    // no rook
        {"4kr2/8/8/8/8/8/8/4K2R w", "", makeMoveRecord(E1, G1), false},   // f1 attacked
        {"4k1r1/8/8/8/8/8/8/4K2R w", "", makeMoveRecord(E1, G1), false},  // g1 attacked
        {"4k3/8/8/8/8/8/8/4KB1R w", "", makeMoveRecord(E1, G1), false},   // f1 occupied
        {"4k3/8/8/8/8/8/8/4K1NR w", "", makeMoveRecord(E1, G1), false},   // g1 occupied
        {"4k3/8/8/8/8/8/8/4K3 w", "", makeMoveRecord(E1, G1), false},     // no rook
        {"4k3/8/8/8/8/8/8/R3K3 w", "", makeMoveRecord(E1, C1), true},
        {"4k3/8/8/8/8/8/8/RN2K3 w", "", makeMoveRecord(E1, C1), false},  // b1 occupied
        {"4k3/8/8/8/8/8/8/4K2R w", "e1e2 e8d8 e2e1 d8e8", makeMoveRecord(E1, G1), false},
        // King steps.
        {"4k3/8/8/8/8/2n5/8/4K3 w", "", makeMoveRecord(E1, E2), false},
        {"4k3/8/8/8/8/8/8/4K3 w", "", makeMoveRecord(E1, E2), true},
        {"4k3/8/8/8/8/8/8/4K3 w", "", makeMoveRecord(E1, E3), false},
        // Squares off the board never reach the board's arrays.
        {"4k3/8/8/8/8/8/8/4K3 w", "", makeMoveRecord(200, 201), false},
    };
    auto game = std::make_unique<Game>();
    for (const Case& c : cases) {
        ASSERT_TRUE(setUpPosition(*game, c.fen)) << c.fen;
        ASSERT_TRUE(playMoves(*game, c.moves)) << c.fen;
        Square checker = 0;
        setCheckFlags(game->current(), checker);
        EXPECT_EQ(isValidStoredMove(game->current(), c.move), c.valid)
            << c.fen << " " << c.moves << " " << int(c.move.from) << "-" << int(c.move.to);
    }
}
