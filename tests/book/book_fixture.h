// Shared set-up of the opening book tests: a game and a book,
// and book files written into a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book/opening_book.h"

// The book's messages as one text, each followed by a line feed.
class RecordedBookMessages final : public BookMessages {
public:
    void tell(const char* text) override { told += std::string(text) + "\n"; }
    std::string told;
};

class BookTest : public testing::Test {
protected:
    explicit BookTest(std::uint32_t capacity = BOOK_CAPACITY);
    ~BookTest() override;

    // Writes `contents` as the book file and returns its path.
    std::string writeBook(const std::string& contents);
    // Loads a book of these contents; returns the messages the loader told.
    std::string loadBook(const std::string& contents);
    // The loader's closing message for the book file.
    std::string summary(int variations, int positions) const;

    // The entry of the position after `moves` from the initial position, or
    // null; the game is left in that position.
    const BookEntry* entryAfter(const std::string& moves);
    // Coordinate texts of an entry's children, in chain order.
    static std::vector<std::string> childMoves(const BookEntry* entry);

    std::unique_ptr<Game> game;
    std::unique_ptr<OpeningBook> book;
    std::filesystem::path folder;
    std::string bookPath;  // the one book file of the test
};

// Test-controlled random draws for the book's choice, taken in order.
void scriptDraws(const std::vector<int>& draws);
int scriptedDraw();
// How many scripted draws the book has not taken.
std::size_t scriptedDrawsLeft();
