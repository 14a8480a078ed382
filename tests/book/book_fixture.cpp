/*
 * Gives each book test a fresh game, a book tied to it and a book file in a temporary folder named
 * after the test. A test writes and loads its book, then replays moves on the game and looks up
 * the position reached. Looking up an entry therefore moves the shared game. The scripted draws
 * live in one queue outside the fixture, and each new script replaces what was left.
 */
#include "book/book_fixture.h"

#include <algorithm>
#include <deque>
#include <fstream>

#include "board/keys.h"
#include "board/notation.h"
#include "support/position.h"

namespace {

std::deque<int>& draws() {
    static std::deque<int> queue;
    return queue;
}

}  // namespace

void scriptDraws(const std::vector<int>& values) { draws().assign(values.begin(), values.end()); }

int scriptedDraw() {
    EXPECT_FALSE(draws().empty()) << "the book drew more numbers than the test scripted";
    // The failed expectation does not end the test, and taking from an empty queue is undefined,
    // so 0 is returned.
    if (draws().empty()) return 0;
    const int value = draws().front();
    draws().pop_front();
    return value;
}

std::size_t scriptedDrawsLeft() { return draws().size(); }

BookTest::BookTest(std::uint32_t capacity)
    : game(std::make_unique<Game>()),
      book(std::make_unique<OpeningBook>(*game, capacity)) {
    // The position keys are drawn as the engine draws them at start-up.
    initKeys();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "kestrove_book_" + std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised names hold slashes
    folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder);
    bookPath = (folder / "book.txt").string();
}

BookTest::~BookTest() {
    // With an error code a failed removal does not throw a filesystem error out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string BookTest::writeBook(const std::string& contents) {
    // Binary mode keeps line ends exactly as given, which the CR LF case needs.
    std::ofstream out(bookPath, std::ios::binary | std::ios::trunc);
    out << contents;
    return bookPath;
}

std::string BookTest::loadBook(const std::string& contents) {
    const std::string path = writeBook(contents);
    RecordedBookMessages messages;
    EXPECT_TRUE(book->load(path.c_str(), messages));
    return messages.told;
}

std::string BookTest::summary(int variations, int positions) const {
    return "opening book \"" + bookPath + "\" contains " + std::to_string(variations) + " variations and " +
           std::to_string(positions) + " positions\n";
}

const BookEntry* BookTest::entryAfter(const std::string& moves) {
    game->resetToStartPosition();
    if (!playMoves(*game, moves)) {
        ADD_FAILURE() << "not a legal line: " << moves;
        return nullptr;
    }
    return book->findPosition(game->current());
}

std::vector<std::string> BookTest::childMoves(const BookEntry* entry) {
    std::vector<std::string> moves;
    if (entry == nullptr) return moves;
    for (const BookEntry* c = entry->firstChild; c != nullptr; c = c->nextSibling) {
        // Only the two squares are known here, so a promotion shows no letter.
        moves.emplace_back(moveToText(makeMoveRecord(c->from, c->to)));
    }
    return moves;
}
