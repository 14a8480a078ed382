// The book Kestrove ships must load without a complaint and give a move from
// the initial position.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "book/book_fixture.h"

namespace {

const std::string SHIPPED_BOOK = std::string(KESTROVE_SOURCE_DIR) + "/data/" + BOOK_FILE_NAME;

}  // namespace

TEST_F(BookTest, ShippedBookLoadsClean) {
    if (!std::filesystem::exists(SHIPPED_BOOK)) GTEST_SKIP() << SHIPPED_BOOK << " is not there yet";
    RecordedBookMessages messages;
    ASSERT_TRUE(book->load(SHIPPED_BOOK.c_str(), messages));
    const std::string& output = messages.told;
    for (const char* complaint : {"illegal move", "end of game", "duplicate line"}) {
        EXPECT_EQ(output.find(complaint), std::string::npos) << complaint << " in:\n" << output.substr(0, 2000);
    }
    EXPECT_EQ(output.rfind("opening book \"" + SHIPPED_BOOK + "\" contains ", 0), 0u) << output;
    EXPECT_GT(book->entryCount(), 1u);
    EXPECT_LT(book->entryCount(), book->capacity());  // nothing cut off by a full table
    game->resetToStartPosition();
    EXPECT_NE(book->chooseMove(), nullptr);
}
