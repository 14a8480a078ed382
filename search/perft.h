// Perft: the number of move paths of a given length from the current
// position, the oracle for move generation and make/take-back. Illegal moves
// are generated and made like any other and count 0 below; a position with
// insufficient material ends the count as if it had no moves.
#pragma once

#include <cstdint>
#include <memory>

#include "board/game.h"
#include "movegen/generator.h"

// Counts of subtrees already seen, by position key and depth: transpositions
// are counted once. Keys are relative to the game's starting position, so a
// cache is only valid within one count; clear it before each.
class PerftCache {
public:
    static constexpr std::size_t ENTRIES = std::size_t{1} << 17;

    PerftCache() : entries_(std::make_unique<Entry[]>(ENTRIES)) {}
    void clear();
    bool probe(std::uint64_t key, int depth, std::uint64_t& count) const;
    void store(std::uint64_t key, int depth, std::uint64_t count);

private:
    struct Entry {
        std::uint64_t key = 0;
        std::uint64_t count = 0;
        std::int32_t depth = 0;  // 0: empty (depth-0 and depth-1 counts are never stored)
    };
    Entry& slot(std::uint64_t key) const { return entries_[key & (ENTRIES - 1)]; }
    std::unique_ptr<Entry[]> entries_;
};

// Counts the last ply without making its moves; with a cache, counts each
// transposition once.
std::uint64_t perft(Game& game, MoveGenerator& generator, int depth, PerftCache* cache = nullptr);

// The plain recursion that makes every move: the reference the fast count is
// tested against.
std::uint64_t perftByMaking(Game& game, MoveGenerator& generator, int depth);

// The deepest perft the game's records and move stack leave room for.
int maxPerftDepth(const Game& game);
