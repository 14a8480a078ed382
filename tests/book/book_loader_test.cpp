// Loading the book: the tree it builds, its counts and its messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "book/book_fixture.h"
#include "support/position.h"

namespace {

// The lines share e2e4, so five moves make four positions; with the root that is five entries.
const std::string TWO_LINES = "e2e4 e7e5 g1f3\ne2e4 c7c5\n";

}  // namespace

// An entry's lineCount covers itself and everything below it: g1f3 has 1, e7e5 has 2, e2e4 has 1 +
// 2 + 1 = 4 and the root 5. The summary leaves the root out, while entryCount includes it.
TEST_F(BookTest, TwoLinesGiveTwoVariationsAndFourPositions) {
    EXPECT_EQ(loadBook(TWO_LINES), summary(2, 4));
    EXPECT_EQ(book->entryCount(), 5u);
    ASSERT_NE(book->root(), nullptr);
    EXPECT_EQ(book->root()->lineCount, 5u);
    EXPECT_EQ(book->root()->parent, nullptr);
    EXPECT_EQ(childMoves(book->root()), std::vector<std::string>{"e2e4"});

    const BookEntry* afterE4 = entryAfter("e2e4");
    ASSERT_NE(afterE4, nullptr);
    EXPECT_EQ(afterE4->lineCount, 4u);
    EXPECT_EQ(afterE4->parent, book->root());
    EXPECT_EQ(childMoves(afterE4), (std::vector<std::string>{"c7c5", "e7e5"}));  // newest first

    const BookEntry* afterE5 = entryAfter("e2e4 e7e5");
    ASSERT_NE(afterE5, nullptr);
    EXPECT_EQ(afterE5->lineCount, 2u);
    EXPECT_EQ(childMoves(afterE5), std::vector<std::string>{"g1f3"});
    EXPECT_EQ(entryAfter("e2e4 e7e5 g1f3")->lineCount, 1u);
    EXPECT_EQ(entryAfter("e2e4 c7c5")->lineCount, 1u);
    EXPECT_EQ(entryAfter("d2d4"), nullptr);
}

TEST_F(BookTest, LoadLeavesTheGameInTheInitialPosition) {
    // One line breaks off at an illegal move and one ends in mate. After either, the loader has to
    // bring the game back to the start.
    loadBook(TWO_LINES + "e2e4 e7e4\nf2f3 e7e5 g2g4 d8h4\n");
    EXPECT_EQ(game->currentPly, 0);
    EXPECT_EQ(placementOf(*game), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
    EXPECT_TRUE(game->isOk());
}

// Each book yields these messages before the summary, and these counts.
struct MessageCase {
    // Also serves as the test's name, so it may hold only letters and digits.
    const char* name;
    std::string contents;
    std::string messages;
    int variations;
    int positions;
};

class LoaderMessages : public BookTest, public testing::WithParamInterface<MessageCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

TEST_P(LoaderMessages, WritesTheMessagesWithLineAndColumn) {
    const MessageCase& c = GetParam();
    // The messages must come in this order, with the summary last.
    EXPECT_EQ(loadBook(c.contents), c.messages + summary(c.variations, c.positions));
    EXPECT_EQ(game->currentPly, 0);
}

// Lines count from 1 and columns from 0. A move takes four characters and a separator, so the
// ninth move starts at column 40. A promotion letter takes the separator's place, which is why
// e7e5 may follow b7a8q directly. A line that adds no position is reported as a duplicate, even
// when an illegal move is the cause. The final move is not stored when it mates or leaves its own
// king in check, so those lines give three positions. Empty and # lines are skipped but counted,
// while a line of spaces is read as a move.
INSTANTIATE_TEST_SUITE_P(
    Loader, LoaderMessages,
    testing::Values(MessageCase{"DuplicateLine", TWO_LINES + "e2e4 e7e5\n",
                                "*** found duplicate line no. 3 in opening book: e2e4 e7e5\n", 2, 4},
                    MessageCase{"IllegalMoveKeepsTheMovesBefore", "e2e4 e7e4\n",
                                "*** found illegal move e7e4 in opening book (line 1, column 5)\n", 1, 1},
                    MessageCase{"IllegalFirstMoveIsADuplicate", "e2e5\n",
                                "*** found illegal move e2e5 in opening book (line 1, column 0)\n"
                                "*** found duplicate line no. 1 in opening book: e2e5\n",
                                0, 0},
                    MessageCase{"Checkmate", "f2f3 e7e5 g2g4 d8h4\n",
                                "found end of game in opening book (line 1, column 15)\n", 1, 3},
                    MessageCase{"MoverLeftInCheck", "e2e4 e7e5 d1h5 f7f6\n",
                                "found end of game in opening book (line 1, column 15)\n", 1, 3},
                    MessageCase{"BlankAndCommentLinesCountInLineNumbers", "# source\n\ne2e4\n   \n#\ne2e4 e7e4\n",
                                "*** found illegal move     in opening book (line 4, column 0)\n"
                                "*** found duplicate line no. 4 in opening book:    \n"
                                "*** found illegal move e7e4 in opening book (line 6, column 5)\n"
                                "*** found duplicate line no. 6 in opening book: e2e4 e7e4\n",
                                1, 1},
                    MessageCase{"CrLfLineEnds", "e2e4 e7e5\r\ne2e4 e7e5\r\n",
                                "*** found duplicate line no. 2 in opening book: e2e4 e7e5\n", 1, 2},
                    MessageCase{"LastLineWithoutLineEnd", "e2e4\ne2e4 e7e5", "", 2, 2},
                    MessageCase{"PromotionLetterStaysPartOfTheMove",
                                "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7 b7a8qe7e5\n", "", 1, 10},
                    MessageCase{"PromotionWithoutLetterMatchesNothing",
                                "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7 b7a8\n",
                                "*** found illegal move b7a8 in opening book (line 1, column 40)\n", 1, 8}),
    [](const testing::TestParamInfo<MessageCase>& param) { return std::string(param.param.name); });

TEST_F(BookTest, MarkedMoveSetsAvoidOnThePositionItLeadsTo) {
    // The minus sign stands where the separator would be and marks the move before it, not the one
    // after.
    EXPECT_EQ(loadBook("e2e4-e7e5\n"), summary(1, 2));
    ASSERT_NE(entryAfter("e2e4"), nullptr);
    EXPECT_TRUE(entryAfter("e2e4")->avoid);
    EXPECT_FALSE(entryAfter("e2e4 e7e5")->avoid);
    EXPECT_FALSE(book->root()->avoid);
}

TEST_F(BookTest, AMarkInALaterLineAlsoSetsAvoid) {
    // The position is already in the book when the mark is read, so the mark has to reach an
    // existing entry.
    loadBook("e2e4 e7e5\ne2e4-c7c5\n");
    EXPECT_TRUE(entryAfter("e2e4")->avoid);
}

TEST_F(BookTest, TranspositionIsFoundByContentAndKeepsItsFirstParent) {
    // The second line reaches the first line's end by another order; d7d5
    // goes below the entry made first.
    EXPECT_EQ(loadBook("g1f3 g8f6 d2d4\nd2d4 g8f6 g1f3 d7d5\n"), summary(2, 6));
    // Six positions are expected: three from the first line, two on the way through the second,
    // and d7d5.
    const BookEntry* first = entryAfter("g1f3 g8f6 d2d4");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(entryAfter("d2d4 g8f6 g1f3"), first);
    EXPECT_EQ(first->parent, entryAfter("g1f3 g8f6"));
    EXPECT_EQ(childMoves(first), std::vector<std::string>{"d7d5"});
    EXPECT_EQ(first->lineCount, 2u);
    // The second line's g1f3 leads to an entry that hangs elsewhere, so it leaves no child here.
    EXPECT_EQ(childMoves(entryAfter("d2d4 g8f6")), std::vector<std::string>{});
    // The transposed-into entry's growth counts on its first line only.
    EXPECT_EQ(entryAfter("g1f3")->lineCount, 4u);
    // Only d2d4 itself and g8f6 count here; d7d5 was credited to the other branch.
    EXPECT_EQ(entryAfter("d2d4")->lineCount, 2u);
}

TEST_F(BookTest, PositionsDifferingOnlyInCastlingRightsAreTwoEntries) {
    // The king's walk out and back loses white's rights: same squares, not the
    // same position.
    loadBook("e2e4 e7e5 e1e2 e8e7 e2e1 e7e8\n");
    const BookEntry* start = entryAfter("e2e4 e7e5");
    const BookEntry* back = entryAfter("e2e4 e7e5 e1e2 e8e7 e2e1 e7e8");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(start, back);
    // Equal rank codes prove that the pieces stand alike, so only the rights can have kept the
    // entries apart.
    EXPECT_EQ(start->rankCodes, back->rankCodes);
}

TEST_F(BookTest, MissingFileGivesAnEmptyBookAndNoMessage) {
    // A book is loaded first, so that the emptiness below shows the failed load clearing it.
    loadBook(TWO_LINES);
    const std::string missing = (folder / "no_such_book.txt").string();
    RecordedBookMessages messages;
    EXPECT_FALSE(book->load(missing.c_str(), messages));
    EXPECT_EQ(messages.told, "");
    EXPECT_EQ(book->root(), nullptr);
    EXPECT_EQ(book->entryCount(), 0u);
    EXPECT_EQ(entryAfter("e2e4"), nullptr);
    game->resetToStartPosition();
    EXPECT_EQ(book->chooseMove(), nullptr);
}

TEST_F(BookTest, ReloadingForgetsTheEarlierBook) {
    loadBook("e2e4 e7e5 g1f3 b8c6 f1b5\n");
    loadBook("d2d4\n");
    // The root and the position after d2d4.
    EXPECT_EQ(book->entryCount(), 2u);
    // Every depth of the old line is tried, as lookup goes by position and would still find any
    // entry left behind.
    for (const char* line :
         {"e2e4", "e2e4 e7e5", "e2e4 e7e5 g1f3", "e2e4 e7e5 g1f3 b8c6", "e2e4 e7e5 g1f3 b8c6 f1b5"}) {
        EXPECT_EQ(entryAfter(line), nullptr) << line;
    }
    EXPECT_NE(entryAfter("d2d4"), nullptr);
}

TEST_F(BookTest, AddPositionReturnsTheKnownEntryUnchanged) {
    loadBook(TWO_LINES);
    const BookEntry* afterE4 = entryAfter("e2e4");
    // The lookup above left the game after e2e4, so this is the ply of a position the book already
    // knows.
    PlyRecord& ply = game->current();
    // Starts out true so that the call has to clear it.
    bool isNew = true;
    // A different move is passed on purpose: the known entry must keep the move it was first
    // reached by.
    BookEntry* again = book->addPosition(ply, makeMoveRecord(D2, D4), book->findPosition(game->plies[0]), isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again, afterE4);
    EXPECT_EQ(again->from, E2);
    EXPECT_EQ(again->lineCount, 4u);
    EXPECT_EQ(book->entryCount(), 5u);
}

// A table of four entries: the root and three positions.
class SmallBookTest : public BookTest {
protected:
    SmallBookTest() : BookTest(4) {}
};

TEST_F(SmallBookTest, FullTableEndsTheLineAndTheFile) {
    // Root, e2e4, e7e5 and g1f3 fill the table, so b8c6 has no room. Loading stops there without a
    // message, and the second line is not stored at all.
    EXPECT_EQ(loadBook("e2e4 e7e5 g1f3 b8c6 f1b5\nd2d4 d7d5\n"), summary(1, 3));
    EXPECT_EQ(book->entryCount(), 4u);
    EXPECT_EQ(game->currentPly, 0);
    EXPECT_TRUE(game->isOk());
    EXPECT_EQ(entryAfter("e2e4 e7e5 g1f3")->lineCount, 1u);
    EXPECT_EQ(entryAfter("d2d4"), nullptr);
}

TEST_F(SmallBookTest, LineCutByTheFullTableIsNoDuplicate) {
    // The second line adds nothing, which would normally make it a duplicate, but here the full
    // table is the cause and no such message may appear.
    EXPECT_EQ(loadBook("e2e4 e7e5 g1f3\nd2d4 d7d5\nc2c4\n"), summary(1, 3));
    bool isNew = true;
    game->resetToStartPosition();
    // The start position already has its entry in the root, yet a full table answers null even for
    // it.
    EXPECT_EQ(book->addPosition(game->current(), Move{}, nullptr, isNew), nullptr);
    EXPECT_FALSE(isNew);
}

namespace {

// Kept outside any class because the allocator is passed as a plain function and has no other way
// to know its limit.
int allocationsLeft = 0;

// Zeroed memory while allocations are left, then nothing: a machine that
// runs out part way through the book's table.
void* allocateWhileLeft(std::size_t count, std::size_t size) {
    if (allocationsLeft <= 0) return nullptr;
    --allocationsLeft;
    return std::calloc(count, size);
}

}  // namespace

// Without memory for its table (or for half of it) the book is empty and
// stays so: nothing loads, no move is offered, nothing is touched.
TEST_F(BookTest, AFailedTableAllocationLeavesAnEmptyBook) {
    const std::string path = writeBook(TWO_LINES);
    // With 0 the first allocation fails. With 1 the first succeeds and a later one fails, and the
    // book must not keep the half it got.
    for (const int granted : {0, 1}) {
        SCOPED_TRACE(granted);
        allocationsLeft = granted;
        OpeningBook starved(*game, BOOK_CAPACITY, allocateWhileLeft);
        EXPECT_FALSE(starved.hasTable());
        EXPECT_EQ(starved.capacity(), 0u);
        RecordedBookMessages messages;
        // The file exists and holds two good lines, so the refusal can only come from the missing
        // table.
        EXPECT_FALSE(starved.load(path.c_str(), messages));
        EXPECT_EQ(messages.told, "");
        EXPECT_EQ(starved.entryCount(), 0u);
        EXPECT_EQ(starved.root(), nullptr);
        // From the start position the same file would offer e2e4 if it had been loaded, so null
        // here shows that nothing was.
        game->resetToStartPosition();
        EXPECT_EQ(starved.chooseMove(), nullptr);
    }
}
