#include "board/random.h"

#include <array>
#include <cstddef>

namespace {

// The shape of glibc's TYPE_3 generator: 31 words of state, the second tap
// three words behind the first.
constexpr std::size_t STATE_WORDS = 31;
constexpr std::size_t TAP_SEPARATION = 3;
// Seeding fills the state with a Lehmer sequence (multiplier 16807 modulo
// 2^31 - 1, in Schrage's form) and throws away ten draws per word.
constexpr std::int64_t LEHMER_MULTIPLIER = 16807;
constexpr std::int64_t LEHMER_MODULUS = 2147483647;
constexpr std::int64_t SCHRAGE_QUOTIENT = 127773;  // modulus / multiplier
constexpr std::int64_t SCHRAGE_REMAINDER = 2836;   // modulus % multiplier
constexpr int DISCARDED_DRAWS = 10 * static_cast<int>(STATE_WORDS);
// A program that never seeds draws as if seeded with 1, as with rand().
constexpr std::uint32_t DEFAULT_SEED = 1;

struct AdditiveGenerator {
    std::array<std::uint32_t, STATE_WORDS> state{};
    std::size_t front = TAP_SEPARATION;  // the word that is added to and drawn
    std::size_t rear = 0;                // the word added to it

    constexpr std::uint32_t draw() {
        state[front] += state[rear];
        // The lowest bit is the least random: it is dropped.
        const std::uint32_t drawn = state[front] >> 1;
        front = (front + 1) % STATE_WORDS;
        rear = (rear + 1) % STATE_WORDS;
        return drawn;
    }
};

constexpr AdditiveGenerator seededGenerator(std::uint32_t seed) {
    AdditiveGenerator g;
    if (seed == 0) seed = 1;
    g.state[0] = seed;
    // glibc keeps the word in 32 signed bits: a seed above 2^31 - 1 counts as negative.
    std::int64_t word = static_cast<std::int32_t>(seed);
    for (std::size_t i = 1; i < STATE_WORDS; ++i) {
        const std::int64_t high = word / SCHRAGE_QUOTIENT;
        const std::int64_t low = word % SCHRAGE_QUOTIENT;
        word = LEHMER_MULTIPLIER * low - SCHRAGE_REMAINDER * high;
        if (word < 0) word += LEHMER_MODULUS;
        g.state[i] = static_cast<std::uint32_t>(word);
    }
    for (int i = 0; i < DISCARDED_DRAWS; ++i) g.draw();
    return g;
}

AdditiveGenerator generator = seededGenerator(DEFAULT_SEED);

}  // namespace

void seedRandom(std::uint32_t seed) { generator = seededGenerator(seed); }

std::uint32_t drawRandom31() { return generator.draw(); }
