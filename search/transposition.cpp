#include "search/transposition.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// calloc hands back zeroed pages without touching them, so a large table
// costs nothing until the search fills it.
HashEntry* allocateZeroed(std::uint64_t count, TranspositionTable::Allocator allocate) {
    if (count > SIZE_MAX / sizeof(HashEntry)) return nullptr;
    return static_cast<HashEntry*>(allocate(static_cast<std::size_t>(count), sizeof(HashEntry)));
}

// The fields of an entry's data word; the score on top, so that one
// arithmetic shift yields it with its sign.
constexpr int DEPTH_SHIFT = 32;
constexpr int BOUND_SHIFT = 40;
constexpr int SCORE_SHIFT = 48;
constexpr std::uint64_t MOVE_MASK = 0xFFFFFFFF;
constexpr std::uint64_t BYTE_MASK = 0xFF;

std::uint64_t packData(std::uint32_t move, int score, std::uint8_t remainingDepth, Bound bound) {
    return move | static_cast<std::uint64_t>(remainingDepth) << DEPTH_SHIFT |
           static_cast<std::uint64_t>(bound) << BOUND_SHIFT |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(score)) << SCORE_SHIFT;
}
std::uint32_t moveOf(std::uint64_t data) { return static_cast<std::uint32_t>(data & MOVE_MASK); }
int scoreOf(std::uint64_t data) { return static_cast<int>(static_cast<std::int64_t>(data) >> SCORE_SHIFT); }
std::uint8_t depthOf(std::uint64_t data) { return static_cast<std::uint8_t>((data >> DEPTH_SHIFT) & BYTE_MASK); }
std::uint8_t boundOf(std::uint64_t data) { return static_cast<std::uint8_t>((data >> BOUND_SHIFT) & BYTE_MASK); }

// The table's words are shared by every search thread; relaxed order is
// enough, as the check word vouches for the data read beside it.
std::uint64_t load(const std::uint64_t& word) {
    return std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(word)).load(std::memory_order_relaxed);
}
void save(std::uint64_t& word, std::uint64_t value) {
    std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
}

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
    usedEntries_.store(0, std::memory_order_relaxed);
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
    const std::uint64_t data = load(e.data);
    // Another key's entry, or a torn one. A slot never written has move 0
    // and reads as key 0, that of the game's starting position; every store
    // writes a real move.
    if ((load(e.check) ^ data) != key || moveOf(data) == 0) return NO_HASH_SCORE;
    move = Move::fromIdentity(moveOf(data));
    if (depthOf(data) < requiredDepth) return NO_HASH_SCORE;
    const int s = scoreFromTable(scoreOf(data), ply);
    switch (boundOf(data)) {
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
    if (moveOf(load(e.data)) == 0) usedEntries_.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t data = packData(move.identity(), score, remainingDepth, bound);
    save(e.data, data);
    save(e.check, key ^ data);
}

std::uint64_t TranspositionTable::usedEntries() const {
    return std::min(usedEntries_.load(std::memory_order_relaxed), entryCount_);
}

std::uint64_t TranspositionTable::useMilliPercent() const {
    return entryCount_ == 0 ? 0 : usedEntries() * 100000 / entryCount_;
}
