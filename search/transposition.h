// The transposition table: one flat array of 16-byte entries indexed by the
// position key modulo the entry count, always-replace. An entry remembers the
// score of a full-width search with its bound, the depth that was left below
// the storing node, and the best move found there.
//
// Several search threads share one table without locks. An entry is two
// 64-bit words read and written as relaxed atomics: the data (move, score,
// depth, bound) and the key XOR the data. Two threads storing into one slot
// at once may leave one's data beside the other's check word; such a torn
// entry then yields a key that matches no position (but by the chance of a
// key collision, which the stored move's validation already guards against),
// so it is never taken as a hit.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "board/move.h"
#include "search/score.h"

// A probe that yields no usable score: below every score.
inline constexpr int NO_HASH_SCORE = -3 * MATE_SCORE + 1;

enum Bound : std::uint8_t { EXACT = 0, UPPER_BOUND = 1, LOWER_BOUND = 2 };

// The data word: the move's identity bytes in bits 0-31 (0 in a slot never
// written, NO_STORED_MOVE for a result known without a move), the remaining depth in 32-39, the bound in 40-47, the
// score in 48-63. The check word is the position key XOR the data word.
struct HashEntry {
    std::uint64_t data;
    std::uint64_t check;
};
static_assert(sizeof(HashEntry) == 16, "a table entry is sixteen bytes");

// The move word of an entry stored without a move (a tablebase result): no
// move's, as no square is numbered 255.
inline constexpr std::uint32_t NO_STORED_MOVE = 0xFFFFFFFFu;

// Mate scores in the table count plies from the storing node.
int scoreToTable(int score, int ply);
int scoreFromTable(int score, int ply);

class TranspositionTable {
public:
    static constexpr std::uint64_t ENTRIES_PER_MB = (1u << 20) / sizeof(HashEntry);

    // Zeroed memory for `count` entries, or null; std::calloc by default.
    using Allocator = void* (*)(std::size_t count, std::size_t size);

    // Allocates sizeMB megabytes (0 counts as 1), zeroed. When the machine
    // refuses, the size is halved until an allocation succeeds; sizeMB() then
    // tells the size in use and wasReduced() is true. The memory is released
    // with std::free.
    explicit TranspositionTable(std::uint32_t sizeMB, Allocator allocate = nullptr);
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // A fresh, empty table of sizeMB megabytes (0 counting as 1, halved as
    // the constructor does); the old one is released first.
    void resize(std::uint32_t sizeMB);
    // A fresh, empty table of the size last asked for: for a new game and
    // for a position set up from the board, whose keys start from 0 again
    // and would read the old game's entries as their own.
    void renew() { resize(requestedMB_); }

    // Score in the prober's terms, alpha or beta for a bound that settles the
    // window, or NO_HASH_SCORE. `move` receives the entry's move on any key
    // match: empty for an entry stored without one.
    int probe(std::uint64_t key, std::uint8_t requiredDepth, int alpha, int beta, int ply, Move& move) const;
    void store(std::uint64_t key, std::uint8_t remainingDepth, Bound bound, int score, const Move& move);
    // A result known without a move (a tablebase's): probes find it with an
    // empty move.
    void storeResult(std::uint64_t key, std::uint8_t remainingDepth, Bound bound, int score);

    // Starts loading the slot of a key that will soon be probed: the search
    // calls it right after making a move, so the memory access overlaps the
    // child's draw and check tests.
    void prefetch(std::uint64_t key) const {
        if (entryCount_ != 0) __builtin_prefetch(&entries_[index(key)]);
    }

    std::uint64_t entryCount() const { return entryCount_; }
    // Slots written at least once since the table was last emptied. Threads
    // storing into one empty slot at once may each count it: the count may
    // then exceed the slots in use, never the entry count.
    std::uint64_t usedEntries() const;
    std::uint32_t sizeMB() const { return sizeMB_; }
    std::uint32_t requestedMB() const { return requestedMB_; }
    bool wasReduced() const { return sizeMB_ != requestedMB_; }
    // Use in thousandths of a percent: 100000 for a full table.
    std::uint64_t useMilliPercent() const;

private:
    struct Release {
        void operator()(HashEntry* p) const;
    };
    const HashEntry& slot(std::uint64_t key) const { return entries_[index(key)]; }
    void write(std::uint64_t key, std::uint64_t data);
    std::uint64_t index(std::uint64_t key) const { return powerOfTwo_ ? key & (entryCount_ - 1) : key % entryCount_; }

    Allocator allocate_;
    std::unique_ptr<HashEntry[], Release> entries_;
    std::uint64_t entryCount_ = 0;
    std::atomic<std::uint64_t> usedEntries_{0};
    std::uint32_t sizeMB_ = 0;
    std::uint32_t requestedMB_ = 0;
    bool powerOfTwo_ = false;
};
