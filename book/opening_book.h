// The opening book: a text file of variations from the initial position,
// played out on the game and kept as a tree of positions. Each position
// remembers the move that first led to it, its parent and how many book
// positions were first reached through it; that count weighs the random
// choice among a position's continuations.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "board/game.h"
#include "board/move.h"
#include "book/book_messages.h"
#include "movegen/generator.h"
#include "text/line_reader.h"

// The table is allocated once; a book never holds more positions than this.
inline constexpr std::uint32_t BOOK_CAPACITY = 100'000;
// The book file the engine reads from its working directory.
inline constexpr char BOOK_FILE_NAME[] = "kestrove_openings.txt";

// One position of the book.
struct BookEntry {
    std::array<std::uint32_t, 8> rankCodes;  // copied from the position's ply record
    // Bit 0 side to move, bits 1-4 castling rights, bits 8-15 en-passant square.
    std::uint16_t positionState;
    Square from;  // the move that first led here; 0 for the root
    Square to;
    std::uint32_t lineCount;  // 1 + entries created below this one: its weight
    BookEntry* parent;        // where it was first reached from; null for the root
    BookEntry* nextSibling;   // children stand newest first
    BookEntry* firstChild;
    bool avoid;  // reached by a move marked "-": answered, never chosen
};

class OpeningBook {
public:
    // How the table is allocated: zeroed memory for `count` objects of `size`
    // bytes, or null when the machine refuses.
    using Allocator = void* (*)(std::size_t count, std::size_t size);

    // `capacity` is BOOK_CAPACITY in the engine; tests choose a small table to
    // reach the full-table case, and an allocator that fails. Without its
    // table the book stays empty: it loads nothing and offers no move.
    OpeningBook(Game& game, std::uint32_t capacity = BOOK_CAPACITY, Allocator allocate = std::calloc);
    OpeningBook(const OpeningBook&) = delete;
    OpeningBook& operator=(const OpeningBook&) = delete;

    // Empties the book and reads the file, telling `messages` of the lines it
    // passes over and, at the end, how many variations and positions it
    // holds. False, with an empty book and no message, when the file cannot
    // be opened or there is no table. Leaves the game in the initial position.
    bool load(const char* fileName, BookMessages& messages);

    // The coordinate text of a continuation of the current position, chosen at
    // random by weight, or null when the book has none. Only moves of the
    // position's generated list are candidates. The text lives in the book
    // and is overwritten by the next call.
    const char* chooseMove();

    // Finds or adds the entry of the ply record's position; null when the
    // table is full. `isNew` tells whether it was added.
    BookEntry* addPosition(const PlyRecord& ply, const Move& move, BookEntry* parent, bool& isNew);
    BookEntry* findPosition(const PlyRecord& ply) const;

    const BookEntry* root() const { return root_; }
    std::uint32_t entryCount() const { return entryCount_; }
    const BookEntry* entries() const { return entries_.get(); }
    std::uint32_t capacity() const { return capacity_; }
    // False when the table could not be allocated.
    bool hasTable() const { return entries_ != nullptr; }

    // The source of 15-bit random draws, the program's one generator unless a
    // test scripts the draws.
    void setRandomSource(int (*draw)()) { draw_ = draw; }

private:
    struct LoadCounts {
        int variations = 0;
        int positions = 0;
    };
    enum class LineEnd { Read, TableFull };

    void clear();
    LineEnd loadLine(const char* line, int lineNumber, LoadCounts& counts, BookMessages& messages);
    // The index slot that holds the position, or the free slot where it goes.
    std::uint32_t findSlot(const PlyRecord& ply, std::uint16_t state) const;
    bool ensureMoveList();
    bool isCandidate(const BookEntry& child) const;
    std::uint32_t drawBelow(std::uint32_t total) const;

    Game& game_;
    MoveGenerator generator_;  // the lists the end-of-game test and the choice need
    BookEntry* root_ = nullptr;
    std::uint32_t entryCount_ = 0;
    std::uint32_t capacity_;
    // Table and index come from calloc: their pages stay untouched (and cost
    // nothing) until a book line reaches them, where new[]() would write all
    // 8 MB at every start-up.
    struct FreeDeleter {
        void operator()(void* memory) const { std::free(memory); }
    };
    std::unique_ptr<BookEntry[], FreeDeleter> entries_;
    // Open-addressing hash index over the table: slot -> entry index + 1, 0
    // when free. Allocated with the table and cleared at every load that
    // follows one that added entries.
    std::unique_ptr<std::uint32_t[], FreeDeleter> index_;
    int (*draw_)();
    LineBuffer lineBuffer_{};
    std::array<char, 8> moveText_{};
};
