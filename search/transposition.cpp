#include "search/transposition.h"

#include <cstdlib>

namespace {

// calloc hands back zeroed pages without touching them, so a large table
// costs nothing until the search fills it.
HashEntry* allocateZeroed(std::uint64_t count, TranspositionTable::Allocator allocate) {
    if (count > SIZE_MAX / sizeof(HashEntry)) return nullptr;
    return static_cast<HashEntry*>(allocate(static_cast<std::size_t>(count), sizeof(HashEntry)));
}

std::uint64_t keyOf(const HashEntry& e) { return static_cast<std::uint64_t>(e.keyHigh) << 32 | e.keyLow; }

}  // namespace

int scoreToTable(int score, int ply) {
    if (score > MATE_THRESHOLD) return score + ply;
    if (score < -MATE_THRESHOLD) return score - ply;
    return score;
}

int scoreFromTable(int score, int ply) {
    if (score > MATE_THRESHOLD) return score - ply;
    if (score < -MATE_THRESHOLD) return score + ply;
    return score;
}

void TranspositionTable::Release::operator()(HashEntry* p) const { std::free(p); }

TranspositionTable::TranspositionTable(std::uint32_t sizeMB, Allocator allocate)
    : allocate_(allocate == nullptr ? std::calloc : allocate) {
    resize(sizeMB);
}

void TranspositionTable::resize(std::uint32_t sizeMB) {
    // The old table goes first: the old and the new one need not fit together.
    entries_.reset();
    entryCount_ = 0;
    usedEntries_ = 0;
    sizeMB_ = 0;
    requestedMB_ = sizeMB == 0 ? 1 : sizeMB;
    for (std::uint32_t mb = requestedMB_; mb >= 1; mb /= 2) {
        const std::uint64_t count = static_cast<std::uint64_t>(mb) * ENTRIES_PER_MB;
        entries_.reset(allocateZeroed(count, allocate_));
        if (entries_) {
            entryCount_ = count;
            sizeMB_ = mb;
            break;
        }
    }
    powerOfTwo_ = entryCount_ != 0 && (entryCount_ & (entryCount_ - 1)) == 0;
}

int TranspositionTable::probe(std::uint64_t key, std::uint8_t requiredDepth, int alpha, int beta, int ply,
                              Move& move) const {
    if (entryCount_ == 0) return NO_HASH_SCORE;
    const HashEntry& e = slot(key);
    // A slot never written has move 0; every store writes a real move. (Key 0
    // alone would not do: the game's starting position has key 0.)
    if (e.move == 0 || keyOf(e) != key) return NO_HASH_SCORE;
    move = Move::fromIdentity(e.move);
    if (e.remainingDepth < requiredDepth) return NO_HASH_SCORE;
    const int s = scoreFromTable(e.score, ply);
    switch (e.bound) {
        case EXACT: return s;
        case UPPER_BOUND: return s <= alpha ? alpha : NO_HASH_SCORE;
        case LOWER_BOUND: return s >= beta ? beta : NO_HASH_SCORE;
        default: return NO_HASH_SCORE;
    }
}

void TranspositionTable::store(std::uint64_t key, std::uint8_t remainingDepth, Bound bound, int score,
                               const Move& move) {
    if (entryCount_ == 0) return;
    HashEntry& e = entries_[index(key)];
    if (e.move == 0) ++usedEntries_;
    e.keyLow = static_cast<std::uint32_t>(key);
    e.keyHigh = static_cast<std::uint32_t>(key >> 32);
    e.remainingDepth = remainingDepth;
    e.bound = bound;
    e.score = static_cast<std::int16_t>(score);
    e.move = move.identity();
}

std::uint64_t TranspositionTable::useMilliPercent() const {
    return entryCount_ == 0 ? 0 : usedEntries_ * 100000 / entryCount_;
}
