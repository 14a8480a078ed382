// The console board display.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "board/game.h"
#include "board/keys.h"
#include "engine/core/display.h"
#include "support/position.h"

namespace {

// Captures the text printBoard writes by giving it a temporary file and reading that file back
// into a string. The length comes from ftell right after printing, so it has to be taken before
// the rewind. The tests then work on plain text: one compares the whole starting board, the other
// plays a move and searches for the two ranks it changed.
std::string printed(const Board& board) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return {};
    printBoard(board, file);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    const std::size_t read = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    text.resize(read);
    return text;
}

// Black's back rank comes first; '-' marks black's pieces and '+' white's, and an empty line
// follows each rank.
const char* const INITIAL_BOARD =
    "\n"
    " R-  N-  B-  Q-  K-  B-  N-  R- \n\n"
    " P-  P-  P-  P-  P-  P-  P-  P- \n\n"
    " .   .   .   .   .   .   .   .  \n\n"
    " .   .   .   .   .   .   .   .  \n\n"
    " .   .   .   .   .   .   .   .  \n\n"
    " .   .   .   .   .   .   .   .  \n\n"
    " P+  P+  P+  P+  P+  P+  P+  P+ \n\n"
    " R+  N+  B+  Q+  K+  B+  N+  R+ \n\n";

TEST(PrintBoard, InitialPosition) {
    const auto game = std::make_unique<Game>();
    EXPECT_EQ(printed(game->board), INITIAL_BOARD);
}

TEST(PrintBoard, AfterE2E4) {
    initKeys();
    const auto game = std::make_unique<Game>();
    ASSERT_TRUE(playMoves(*game, "e2e4"));
    const std::string text = printed(game->board);
    // The fifth cell is the e-file, so the pawn must show on e4 here and be gone from e2 in the
    // next search.
    EXPECT_NE(text.find(" .   .   .   .   P+  .   .   .  \n"), std::string::npos);
    EXPECT_NE(text.find(" P+  P+  P+  P+  .   P+  P+  P+ \n"), std::string::npos);
}

}  // namespace
