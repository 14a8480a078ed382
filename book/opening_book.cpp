// The book's table of positions and the hash index that finds them.
#include "book/opening_book.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "board/keys.h"

namespace {

// 2^18 slots keep the index at most 40% full with a whole table of 100,000
// entries, so probe runs stay short; a slot is 4 bytes, 1 MB in all.
constexpr int INDEX_BITS = 18;
constexpr std::uint32_t INDEX_SIZE = 1u << INDEX_BITS;
constexpr std::uint32_t INDEX_MASK = INDEX_SIZE - 1;
constexpr std::uint32_t FREE_SLOT = 0;
static_assert(BOOK_CAPACITY < INDEX_SIZE / 2, "the index must stay sparse");

constexpr int CASTLING_SHIFT = 1;
constexpr int EP_SQUARE_SHIFT = 8;
constexpr std::uint16_t CASTLING_MASK = 0xF;

std::uint16_t positionStateOf(const PlyRecord& ply) {
    return static_cast<std::uint16_t>((ply.sideToMove & 1) | (ply.castlingRights & CASTLING_MASK) << CASTLING_SHIFT |
                                      ply.epSquare << EP_SQUARE_SHIFT);
}

// Mixes every field that tells positions apart, so that positions that differ
// in one square or one right land far apart.
std::uint32_t positionHash(const std::array<std::uint32_t, 8>& rankCodes, std::uint16_t state) {
    constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = state;
    for (const std::uint32_t code : rankCodes) h = (h ^ code) * MULTIPLIER;
    h ^= h >> 29;
    h *= MULTIPLIER;
    return static_cast<std::uint32_t>(h >> (64 - INDEX_BITS));
}

bool samePosition(const BookEntry& e, const PlyRecord& ply, std::uint16_t state) {
    return e.positionState == state && e.rankCodes == ply.rankCodes;
}

}  // namespace

OpeningBook::OpeningBook(Game& game, std::uint32_t capacity, Allocator allocate)
    : game_(game),
      capacity_(std::min(capacity, BOOK_CAPACITY)),
      entries_(static_cast<BookEntry*>(allocate(BOOK_CAPACITY, sizeof(BookEntry)))),
      index_(static_cast<std::uint32_t*>(allocate(INDEX_SIZE, sizeof(std::uint32_t)))),
      draw_(drawRandom15) {
    // A book is a luxury: without memory for both parts the engine plays on
    // without one.
    if (entries_ == nullptr || index_ == nullptr) {
        entries_.reset();
        index_.reset();
        capacity_ = 0;
    }
}

void OpeningBook::clear() {
    root_ = nullptr;
    // Without entries the index is still all free slots: no need to write
    // (and, the first time, to fault in) its megabyte again.
    if (entryCount_ > 0) std::fill(index_.get(), index_.get() + INDEX_SIZE, FREE_SLOT);
    entryCount_ = 0;
}

std::uint32_t OpeningBook::findSlot(const PlyRecord& ply, std::uint16_t state) const {
    std::uint32_t slot = positionHash(ply.rankCodes, state);
    // Linear probing: the index is never full, so a free slot ends every run.
    while (index_[slot] != FREE_SLOT && !samePosition(entries_[index_[slot] - 1], ply, state)) {
        slot = (slot + 1) & INDEX_MASK;
    }
    return slot;
}

BookEntry* OpeningBook::findPosition(const PlyRecord& ply) const {
    if (!hasTable()) return nullptr;
    const std::uint32_t slot = findSlot(ply, positionStateOf(ply));
    return index_[slot] == FREE_SLOT ? nullptr : &entries_[index_[slot] - 1];
}

BookEntry* OpeningBook::addPosition(const PlyRecord& ply, const Move& move, BookEntry* parent, bool& isNew) {
    isNew = false;
    if (entryCount_ >= capacity_) return nullptr;
    const std::uint16_t state = positionStateOf(ply);
    const std::uint32_t slot = findSlot(ply, state);
    // A known position keeps its first parent and move, and no count grows.
    if (index_[slot] != FREE_SLOT) return &entries_[index_[slot] - 1];

    BookEntry& e = entries_[entryCount_++];
    index_[slot] = entryCount_;
    e = BookEntry{ply.rankCodes, state, move.from, move.to, 1, parent, nullptr, nullptr, false};
    isNew = true;
    if (parent == nullptr) {
        root_ = &e;
        return &e;
    }
    e.nextSibling = parent->firstChild;
    parent->firstChild = &e;
    for (BookEntry* a = parent; a != nullptr; a = a->parent) ++a->lineCount;
    return &e;
}
