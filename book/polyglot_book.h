// A Polyglot opening book (.bin): a file of 16-byte entries sorted by the
// Polyglot key of their position (book/polyglot_key.h), each a big-endian
// key (8 bytes), move (2), weight (2) and learning field (4, unused here).
// The book is searched in the file itself, a binary search per position, so
// a large book costs no memory. Its moves are chosen at random in proportion
// to their weights; an entry whose move is not legal in the position (a key
// collision, a faulty book) is passed over.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "board/game.h"
#include "board/keys.h"
#include "board/move.h"
#include "movegen/generator.h"

inline constexpr std::size_t POLYGLOT_ENTRY_SIZE = 16;
// The most moves of one position the book considers.
inline constexpr int MAX_POLYGLOT_MOVES = 256;

struct PolyglotEntry {
    std::uint64_t key = 0;
    std::uint16_t move = 0;
    std::uint16_t weight = 0;
};

// A legal move of the position with the weight the book gives it.
struct WeightedMove {
    Move move{};  // identity bytes
    std::uint32_t weight = 0;
};

class PolyglotBook {
public:
    PolyglotBook() = default;
    ~PolyglotBook() { close(); }
    PolyglotBook(const PolyglotBook&) = delete;
    PolyglotBook& operator=(const PolyglotBook&) = delete;

    // Opens the book at `path`; false, with the reason in `error` and no book
    // open, when the file is missing or unreadable or is not a whole number
    // of entries. A book opened before is closed first.
    bool open(const char* path, std::string& error);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    std::uint64_t entryCount() const { return entryCount_; }

    // The book's legal moves of the game's current position, in the book's
    // order, into `moves`; returns how many. The game is left in its position.
    int findMoves(Game& game, MoveGenerator& generator, std::array<WeightedMove, MAX_POLYGLOT_MOVES>& moves);
    // One of them chosen at random in proportion to its weight; an empty move
    // when the book has none (or only moves of weight 0).
    Move chooseMove(Game& game, MoveGenerator& generator);

    // The source of 15-bit random draws, the program's one generator unless
    // a test scripts the draws.
    void setRandomSource(int (*draw)()) { draw_ = draw; }

private:
    bool readEntry(std::uint64_t index, PolyglotEntry& entry);
    std::uint64_t firstEntryOf(std::uint64_t key);

    std::FILE* file_ = nullptr;
    std::uint64_t entryCount_ = 0;
    int (*draw_)() = drawRandom15;
};

// The move an entry's 16-bit code names in the position: from and to
// squares and the promotion piece, castling turned from the format's king
// takes its rook into Kestrove's king move of two squares. Not yet checked
// for legality.
Move decodePolyglotMove(std::uint16_t code, const Board& board);
